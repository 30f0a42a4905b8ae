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
  void Restart();
  void Stop();
  // Asks the main loop for the tick due at due_.
  void Arm();
  static int OnTimeout(void* timer);
  static int OnRearm(void* timer);

  int interval_ = 1000;
  bool enabled_ = true;
  unsigned source_ = 0;   // the main loop's timeout for the next tick
  unsigned rearm_ = 0;    // the idle that asks for it after a tick
  std::int64_t due_ = 0;  // monotonic microseconds of the next tick
};
