#pragma once
// Catches the X errors of the requests one piece of work sends, so that a
// failure the display reports only later fails that work, with its reason,
// instead of going to the program-wide handler. Watches nest; the inner one
// ends first.

#include <X11/Xlib.h>

class XErrorWatch {
 public:
  explicit XErrorWatch(Display* display);
  ~XErrorWatch();  // ends the watch when End did not
  XErrorWatch(const XErrorWatch&) = delete;
  XErrorWatch& operator=(const XErrorWatch&) = delete;

  // Waits until the display has answered every request sent so far and
  // ends the watch: the code of the first error since it began, 0 for none.
  int End();
  bool Active() const { return active_; }

 private:
  static int Record(Display* display, XErrorEvent* event);

  Display* display_;
  unsigned long firstRequest_;  // serial of the first request watched
  int firstError_ = 0;
  XErrorHandler previous_;
  XErrorWatch* outer_;
  bool active_ = true;
};
