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

// The largest PNG side we draw, against a scale typed by mistake.
constexpr double kMaxPixels = 20000;

std::string TakeMessage(GError* gerror, const char* fallback) {
  std::string message = gerror && gerror->message ? gerror->message : fallback;
  if (gerror) g_error_free(gerror);
  return message;
}

}  // namespace

bool WritePictureFile(const std::string& svg, const std::string& path, PictureFormat format,
                      std::string& error, double scale) {
  GError* gerror = nullptr;
  std::unique_ptr<RsvgHandle, HandleRelease> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror));
  if (!handle) {
    error = TakeMessage(gerror, "the picture could not be read");
    return false;
  }
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 ||
      height <= 0) {
    error = "the picture has no size";
    return false;
  }
  if (!(scale > 0) || width * scale > kMaxPixels || height * scale > kMaxPixels) scale = 1.0;

  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
      format == PictureFormat::kPng
          ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                       static_cast<int>(std::ceil(width * scale)),
                                       static_cast<int>(std::ceil(height * scale)))
          : cairo_pdf_surface_create(path.c_str(), width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(cairo_surface_status(surface.get()));
    return false;
  }
  {
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
    const double s = format == PictureFormat::kPng ? scale : 1.0;
    const RsvgRectangle viewport{0, 0, width * s, height * s};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror)) {
      error = TakeMessage(gerror, "the picture could not be drawn");
      return false;
    }
  }
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (format == PictureFormat::kPng) {
    status = cairo_surface_write_to_png(surface.get(), path.c_str());
  } else {
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace lumivane
