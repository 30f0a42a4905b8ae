#include "toolkit/timer.h"

#include <gdk/gdk.h>
#include <glib.h>

#include "runtime/exceptions.h"
#include "toolkit/dispatch.h"
#include "toolkit/tick_schedule.h"

namespace {

// Just below the repaint: input and the repaint a tick asked for always
// come first, so a handler slower than its interval never keeps keys or
// the screen waiting.
constexpr int kTickPriority = GDK_PRIORITY_REDRAW + 1;

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // A timer read from a description starts when loading is complete.
  if (!owner || !owner->Loading()) Restart();
}

TTimer::~TTimer() { Stop(); }

void TTimer::SetInterval(int interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (interval_ < 0) {
    Stop();
    throw EOutOfResources(kNoTimersMessage);
  }
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Restart();
}

void TTimer::Restart() {
  Stop();
  if (!enabled_ || interval_ <= 0 || Loading()) return;
  due_ = g_get_monotonic_time() + static_cast<std::int64_t>(interval_) * 1000;
  Arm();
}

void TTimer::Stop() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

// Each tick is a timeout of its own, added after the handler: the loop
// hands due sources of one priority out in the order they were added, so
// a timer that falls due while another one's handler runs comes right
// after that handler, before the slow timer's next tick.
void TTimer::Arm() {
  const std::int64_t wait = due_ - g_get_monotonic_time();
  const auto milliseconds = static_cast<guint>(wait > 0 ? (wait + 999) / 1000 : 0);
  source_ = g_timeout_add_full(kTickPriority, milliseconds, &TTimer::OnTimeout, this, nullptr);
}

int TTimer::OnTimeout(void* timer) {
  auto* self = static_cast<TTimer*>(timer);
  self->source_ = 0;  // this timeout ends here
  Dispatch([self] {
    if (self->OnTimer) self->OnTimer(self);
  });
  // A handler that stopped or restarted the timer has the last word.
  if (self->source_ == 0 && self->enabled_ && self->interval_ > 0) {
    self->due_ = NextDueTime(self->due_, static_cast<std::int64_t>(self->interval_) * 1000, g_get_monotonic_time());
    self->Arm();
  }
  return G_SOURCE_REMOVE;
}
