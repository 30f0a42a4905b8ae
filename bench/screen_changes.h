#pragma once
// Tells a watcher when something is drawn on the screen, so that it looks
// at once instead of at its next turn: the display reports damage to the
// root window, which takes in what is drawn in every window on it.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>

namespace bench {

class ScreenChanges {
 public:
  // Without the damage extension every wait lasts its whole time.
  explicit ScreenChanges(Display* display);
  ~ScreenChanges();
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

  bool Reported() const { return damage_ != 0; }
  // Returns as soon as something was drawn since the last call, at the
  // latest after `most`.
  void WaitAtMost(std::chrono::milliseconds most);

 private:
  // Takes the events that have come; whether a damage report was among them.
  bool TakeReports();

  Display* display_;
  int damageEvent_ = 0;
  Damage damage_ = 0;
};

}  // namespace bench
