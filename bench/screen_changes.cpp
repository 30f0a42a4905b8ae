/*
 * Turns the X server's damage reports into a bounded wait: the constructor subscribes on the root
 * window, and a wait drains the reports and re-arms them before returning.
 */
#include "bench/screen_changes.h"

#include <poll.h>

#include <thread>

namespace bench {

ScreenChanges::ScreenChanges(Display* display) : display_(display) {
  int errorBase = 0;
  if (!XDamageQueryExtension(display, &damageEvent_, &errorBase)) return;
  // One report when the damage goes from none to some; taking it away
  // arms the next.
  damage_ = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  XSync(display, False);
}

ScreenChanges::~ScreenChanges() {
  if (damage_ != 0) XDamageDestroy(display_, damage_);
}

bool ScreenChanges::TakeReports() {
  bool damaged = false;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    damaged = damaged || event.type == damageEvent_ + XDamageNotify;
  }
  if (damaged) XDamageSubtract(display_, damage_, None, None);
  return damaged;
}

void ScreenChanges::WaitAtMost(std::chrono::milliseconds most) {
  if (damage_ == 0) {
    std::this_thread::sleep_for(most);
    return;
  }
  // Events Xlib has already queued would not wake the poll on the socket, so they are taken first.
  if (TakeReports()) return;
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  poll(&connection, 1, static_cast<int>(most.count()));
  // Clears the report before the caller looks, so that drawing during the look raises a new one.
  TakeReports();
}

}  // namespace bench
