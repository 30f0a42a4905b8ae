#pragma once
// A timer on the main loop. It starts counting when loading completes; its
// ticks come only from the event loop, and ticks missed while the loop was
// busy are not delivered in a burst. After a tick the timer is due again
// only once the loop has handled input and repainted: a handler slower than
// the interval can never keep the loop from everything else.

#include <cstdint>

#include "toolkit/component.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  int Interval() const { return interval_; }
  // The same value changes nothing; another positive value restarts the
  // count; 0 stops; a negative value stops and raises EOutOfResources
  // "No timers available".
  void SetInterval(int interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

  void Loaded() override;

 private:
  // The main loop's source, ready at the timer's next due time, and its
  // callbacks.
  struct Source;
  void Restart();
  void Stop();
  void Tick();

  int interval_ = 1000;
  bool enabled_ = true;
  Source* source_ = nullptr;  // null when not counting
  unsigned rearm_ = 0;        // the idle that sets the next due time, while pending: not armed
  std::int64_t due_ = 0;      // monotonic microseconds of the next tick
};
