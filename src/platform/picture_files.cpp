#include "platform/picture_files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace lumivane {
namespace {

// librsvg and cairo are loaded when the first picture is drawn, not when the program starts:
// with the libraries they need (GLib, Pango, fontconfig, FreeType, X11 ...) they are some forty
// shared libraries whose loading and relocation would otherwise be most of the start-up time of
// every run, one that draws no picture included.  Each entry point keeps its declared type.
struct PictureLibraries {
#define LUMIVANE_PICTURE_CALL(name) decltype(&::name) name = nullptr;
#define LUMIVANE_PICTURE_CALLS(X)             \
  X(g_object_unref)                           \
  X(g_error_free)                             \
  X(rsvg_handle_new_from_data)                \
  X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_render_document)              \
  X(cairo_surface_destroy)                    \
  X(cairo_destroy)                            \
  X(cairo_surface_status)                     \
  X(cairo_status_to_string)                   \
  X(cairo_image_surface_create)               \
  X(cairo_create)                             \
  X(cairo_surface_write_to_png_stream)        \
  X(cairo_pdf_surface_create_for_stream)      \
  X(cairo_pdf_surface_set_size)               \
  X(cairo_show_page)                          \
  X(cairo_surface_finish)
  LUMIVANE_PICTURE_CALLS(LUMIVANE_PICTURE_CALL)
#undef LUMIVANE_PICTURE_CALL
  std::string failure;  // why they could not be loaded; empty when they were
};

// The libraries by the names their run-time packages install (their sonames), loaded once and
// kept for the rest of the program.
const PictureLibraries& Libraries() {
  static const PictureLibraries libraries = [] {
    PictureLibraries loaded;
    std::vector<void*> handles;
    for (const char* name :
         {"librsvg-2.so.2", "libcairo.so.2", "libgobject-2.0.so.0", "libglib-2.0.so.0"}) {
      void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* reason = ::dlerror();
        loaded.failure =
            std::string("the picture library could not be loaded: ") + (reason ? reason : name);
        return loaded;
      }
      handles.push_back(handle);
    }
    const auto find = [&](auto& entry, const char* name) {
      for (void* handle : handles) {
        if (void* address = ::dlsym(handle, name)) {
          entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
          return;
        }
      }
      if (loaded.failure.empty()) {
        loaded.failure = std::string("the picture library has no ") + name;
      }
    };
#define LUMIVANE_PICTURE_FIND(name) find(loaded.name, #name);
    LUMIVANE_PICTURE_CALLS(LUMIVANE_PICTURE_FIND)
#undef LUMIVANE_PICTURE_FIND
    return loaded;
  }();
  return libraries;
}

// Whether the libraries are loaded; if not, `error` says why.
bool Load(std::string& error) {
  if (Libraries().failure.empty()) return true;
  error = Libraries().failure;
  return false;
}

struct HandleRelease {
  void operator()(RsvgHandle* handle) const { Libraries().g_object_unref(handle); }
};
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { Libraries().cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { Libraries().cairo_destroy(cr); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleRelease>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// The largest PNG side we draw, against a scale typed by mistake.
constexpr double kMaxPixels = 20000;

std::string TakeMessage(GError* gerror, const char* fallback) {
  std::string message = gerror && gerror->message ? gerror->message : fallback;
  if (gerror) Libraries().g_error_free(gerror);
  return message;
}

// The document read, with its size in pixels (user units); null with the reason when it cannot
// be read or has no size.
Handle ReadSvg(const std::string& svg, double& width, double& height, std::string& error) {
  GError* gerror = nullptr;
  Handle handle(Libraries().rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                      svg.size(), &gerror));
  if (!handle) {
    error = TakeMessage(gerror, "the picture could not be read");
    return nullptr;
  }
  gdouble w = 0, h = 0;
  if (!Libraries().rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w <= 0 ||
      h <= 0) {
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
  if (!Libraries().rsvg_handle_render_document(handle, cr, &viewport, &gerror)) {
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
  const cairo_status_t status = Libraries().cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) return false;
  error = Libraries().cairo_status_to_string(status);
  return true;
}

}  // namespace

bool DrawPng(const std::string& svg, double scale, std::vector<uint8_t>& png, std::string& error) {
  if (!Load(error)) return false;
  double width = 0, height = 0;
  const Handle handle = ReadSvg(svg, width, height, error);
  if (!handle) return false;
  if (!(scale > 0) || width * scale > kMaxPixels || height * scale > kMaxPixels) scale = 1.0;
  const Surface surface(Libraries().cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * scale)),
      static_cast<int>(std::ceil(height * scale))));
  if (SurfaceFailed(surface.get(), error)) return false;
  {
    const Context cr(Libraries().cairo_create(surface.get()));
    if (!Render(handle.get(), cr.get(), width * scale, height * scale, error)) return false;
  }
  png.clear();
  const cairo_status_t status =
      Libraries().cairo_surface_write_to_png_stream(surface.get(), AppendPictureBytes, &png);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = Libraries().cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool DrawPdf(std::span<const std::string> svgs, std::vector<uint8_t>& pdf, std::string& error) {
  if (svgs.empty()) {
    error = "there is no picture to draw";
    return false;
  }
  if (!Load(error)) return false;
  pdf.clear();
  // Each page takes the size of its picture before anything is drawn on it.
  const Surface surface(
      Libraries().cairo_pdf_surface_create_for_stream(AppendPictureBytes, &pdf, 1, 1));
  if (SurfaceFailed(surface.get(), error)) return false;
  const Context cr(Libraries().cairo_create(surface.get()));
  for (const std::string& svg : svgs) {
    double width = 0, height = 0;
    const Handle handle = ReadSvg(svg, width, height, error);
    if (!handle) return false;
    Libraries().cairo_pdf_surface_set_size(surface.get(), width, height);
    if (!Render(handle.get(), cr.get(), width, height, error)) return false;
    Libraries().cairo_show_page(cr.get());
  }
  Libraries().cairo_surface_finish(surface.get());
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
