#pragma once
// Owners for the X handles the toolkit makes itself with Xlib (GTK's own are
// in gtk_handles.h): each frees its handle on the display that made it.

#include <X11/Xlib.h>

#include <memory>
#include <type_traits>

struct XGcFree {
  Display* display = nullptr;
  void operator()(GC gc) const { XFreeGC(display, gc); }
};
using XGcPtr = std::unique_ptr<std::remove_pointer_t<GC>, XGcFree>;

// A graphics context with default values for `drawable`; null when Xlib
// could not make one.
inline XGcPtr MakeGc(Display* display, Drawable drawable) {
  return XGcPtr(XCreateGC(display, drawable, 0, nullptr), XGcFree{display});
}
