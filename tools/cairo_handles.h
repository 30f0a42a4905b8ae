#pragma once
// Owning handles for the Cairo objects the generator draws with.

#include <cairo.h>

#include <memory>
#include <stdexcept>

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;

// A cleared surface of that format and size; throws when Cairo cannot make one.
inline CairoSurface MakeSurface(cairo_format_t format, int width, int height) {
  CairoSurface surface(cairo_image_surface_create(format, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot create a drawing surface: " +
                             std::string(cairo_status_to_string(cairo_surface_status(surface.get()))));
  }
  return surface;
}

inline CairoContext MakeContext(cairo_surface_t* surface) {
  CairoContext context(cairo_create(surface));
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot draw on a surface: " +
                             std::string(cairo_status_to_string(cairo_status(context.get()))));
  }
  return context;
}

// Drawing errors are sticky in Cairo; check once when a picture is done.
inline void CheckDrawing(cairo_t* context) {
  if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("drawing failed: " + std::string(cairo_status_to_string(cairo_status(context))));
  }
}
