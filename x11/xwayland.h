#pragma once
// Whether an X server is XWayland: its screen saver is then its own alone,
// and blanking is the compositor's, which no X request reaches. The show
// says so once; the status tool reports the power state as unknown.

#include <X11/Xlib.h>

bool ServerIsXWayland(Display* display);
