#include "toolkit/x_error_watch.h"

namespace {

// The innermost watch; Xlib's handler is one function for the process.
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

// Errors of earlier requests, or of another display, are not this watch's:
// they go where they went before it began.
int XErrorWatch::Record(Display* display, XErrorEvent* event) {
  XErrorWatch* watch = current;
  if (watch != nullptr && display == watch->display_ && event->serial >= watch->firstRequest_) {
    if (watch->firstError_ == 0) watch->firstError_ = event->error_code;
    return 0;
  }
  return watch != nullptr && watch->previous_ != nullptr ? watch->previous_(display, event) : 0;
}
