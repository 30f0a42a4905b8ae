#pragma once
// What a program under test needs of the X display it runs on: the test's
// own connection to it and the environment its clients get. Xvfb
// (x_server.h) is one; a Wayland compositor's XWayland is another.

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace e2e {

class DisplayServer {
 public:
  virtual ~DisplayServer() = default;
  virtual Display* display() const = 0;
  // PATH, HOME (a private one) and DISPLAY, at least; callers add their own.
  virtual std::vector<std::string> ClientEnvironment() const = 0;
};

// The X error handler of the test's own connections: a window that vanishes
// while the test reads it (a program ends, a box is answered) is no news,
// and Xlib's default handler would end the whole test program. Other errors
// are written to stderr and ignored.
int IgnoreVanishedWindows(Display* display, XErrorEvent* event);

}  // namespace e2e
