#pragma once
// The 32-bit lists X keeps in window properties (a window type's atoms, a
// window manager's list of its clients) and the memory Xlib hands over.

#include <X11/Xlib.h>

// Frees what Xlib allocated for a reply.
struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

// Whether the property `property` of `window`, a list of 32-bit items of
// type `type` (XA_ATOM, XA_WINDOW), holds `value` among its first
// `longest` items. False when the property is absent, of another type or
// cannot be read.
bool PropertyListHolds(Display* display, Window window, Atom property, Atom type, unsigned long value, long longest);
