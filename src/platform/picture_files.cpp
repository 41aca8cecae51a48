#include "platform/picture_files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace lumivane {
namespace {

struct HandleRelease {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleRelease>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// The largest PNG side we draw, against a scale typed by mistake.
constexpr double kMaxPixels = 20000;

std::string TakeMessage(GError* gerror, const char* fallback) {
  std::string message = gerror && gerror->message ? gerror->message : fallback;
  if (gerror) g_error_free(gerror);
  return message;
}

// The document read, with its size in pixels (user units); null with the reason when it cannot
// be read or has no size.
Handle ReadSvg(const std::string& svg, double& width, double& height, std::string& error) {
  GError* gerror = nullptr;
  Handle handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror));
  if (!handle) {
    error = TakeMessage(gerror, "the picture could not be read");
    return nullptr;
  }
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w <= 0 || h <= 0) {
    error = "the picture has no size";
    return nullptr;
  }
  width = w;
  height = h;
  return handle;
}

bool Render(RsvgHandle* handle, cairo_t* cr, double width, double height, std::string& error) {
  GError* gerror = nullptr;
  const RsvgRectangle viewport{0, 0, width, height};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &gerror)) {
    error = TakeMessage(gerror, "the picture could not be drawn");
    return false;
  }
  return true;
}

// cairo hands what it writes to this, a piece at a time.
extern "C" cairo_status_t AppendPictureBytes(void* closure, const unsigned char* data,
                                             unsigned int length) {
  static_cast<std::vector<uint8_t>*>(closure)->insert(
      static_cast<std::vector<uint8_t>*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

bool SurfaceFailed(cairo_surface_t* surface, std::string& error) {
  const cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) return false;
  error = cairo_status_to_string(status);
  return true;
}

}  // namespace

bool DrawPng(const std::string& svg, double scale, std::vector<uint8_t>& png, std::string& error) {
  double width = 0, height = 0;
  const Handle handle = ReadSvg(svg, width, height, error);
  if (!handle) return false;
  if (!(scale > 0) || width * scale > kMaxPixels || height * scale > kMaxPixels) scale = 1.0;
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                   static_cast<int>(std::ceil(width * scale)),
                                                   static_cast<int>(std::ceil(height * scale))));
  if (SurfaceFailed(surface.get(), error)) return false;
  {
    const Context cr(cairo_create(surface.get()));
    if (!Render(handle.get(), cr.get(), width * scale, height * scale, error)) return false;
  }
  png.clear();
  const cairo_status_t status =
      cairo_surface_write_to_png_stream(surface.get(), AppendPictureBytes, &png);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool DrawPdf(std::span<const std::string> svgs, std::vector<uint8_t>& pdf, std::string& error) {
  if (svgs.empty()) {
    error = "there is no picture to draw";
    return false;
  }
  pdf.clear();
  // Each page takes the size of its picture before anything is drawn on it.
  const Surface surface(cairo_pdf_surface_create_for_stream(AppendPictureBytes, &pdf, 1, 1));
  if (SurfaceFailed(surface.get(), error)) return false;
  const Context cr(cairo_create(surface.get()));
  for (const std::string& svg : svgs) {
    double width = 0, height = 0;
    const Handle handle = ReadSvg(svg, width, height, error);
    if (!handle) return false;
    cairo_pdf_surface_set_size(surface.get(), width, height);
    if (!Render(handle.get(), cr.get(), width, height, error)) return false;
    cairo_show_page(cr.get());
  }
  cairo_surface_finish(surface.get());
  return !SurfaceFailed(surface.get(), error);
}

bool WritePictureFile(const std::string& svg, const std::string& path, PictureFormat format,
                      std::string& error, double scale, LinkAtName link) {
  std::vector<uint8_t> bytes;
  const bool drawn = format == PictureFormat::kPng
                         ? DrawPng(svg, scale, bytes, error)
                         : DrawPdf(std::span<const std::string>(&svg, 1), bytes, error);
  return drawn && ReplaceFile(path, bytes, error, link);
}

}  // namespace lumivane
