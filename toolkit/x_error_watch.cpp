#include "toolkit/x_error_watch.h"

namespace {

// The innermost watch; Xlib's handler is one function for the process, so
// watches of several connections nest as one chain.
XErrorWatch* current = nullptr;

}  // namespace

XErrorWatch::XErrorWatch(Display* display)
    : display_(display), firstRequest_(NextRequest(display)), previous_(XSetErrorHandler(Record)), outer_(current) {
  current = this;
}

XErrorWatch::~XErrorWatch() {
  if (active_) End();
}

int XErrorWatch::End() {
  if (!active_) return firstError_;
  XSync(display_, False);
  XSetErrorHandler(previous_);
  current = outer_;
  active_ = false;
  return firstError_;
}

// An error goes to the innermost watch of its display that began before
// its request; errors of earlier requests, or of a display nobody watches,
// go where they went before the first watch began.
int XErrorWatch::Record(Display* display, XErrorEvent* event) {
  XErrorWatch* outermost = nullptr;
  for (XErrorWatch* watch = current; watch != nullptr; watch = watch->outer_) {
    if (display == watch->display_ && event->serial >= watch->firstRequest_) {
      if (watch->firstError_ == 0) watch->firstError_ = event->error_code;
      return 0;
    }
    outermost = watch;
  }
  return outermost != nullptr && outermost->previous_ != nullptr ? outermost->previous_(display, event) : 0;
}
