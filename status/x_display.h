#pragma once
// The show's X display as the status tool reads it: the server's kind, the
// screen's light, an open box, and the whole screen's pixels. Read-only.

#include <memory>
#include <string>

#include "imaging/bitmap.h"
#include "status/screen_light.h"

struct _XDisplay;  // Xlib's Display, whose macros stay out of this header

class XDisplay {
 public:
  // Throws std::runtime_error when the display cannot be opened.
  explicit XDisplay(const std::string& name);

  // XWayland: the X server of a Wayland compositor, whose root window
  // holds no picture of the output.
  bool IsXWayland() const;
  ScreenLight Light() const;
  // A dialog (a transient window or one typed as a dialog) is mapped: on a
  // screen that shows slides, an error box waiting for a person.
  bool BoxOpen() const;
  // The root window: every window on the screen, as it is shown.
  imaging::Bitmap CaptureRoot() const;

 private:
  struct Closer {
    void operator()(_XDisplay* display) const;
  };
  std::string name_;
  std::unique_ptr<_XDisplay, Closer> display_;
};
