#include "toolkit/timer.h"

#include <gdk/gdk.h>
#include <glib.h>

#include "runtime/exceptions.h"
#include "toolkit/dispatch.h"
#include "toolkit/tick_schedule.h"

namespace {

// A tick is asked for again only after input and the repaint it asked for
// have had their turn (this idle comes after that repaint in the same
// pass), so a handler slower than its interval never keeps keys or the
// screen waiting. The tick itself runs at input's priority: one that is due
// when a key ends the show still runs in that last pass.
constexpr int kRearmPriority = GDK_PRIORITY_REDRAW;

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
  if (rearm_ != 0) g_source_remove(rearm_);
  source_ = 0;
  rearm_ = 0;
}

// GLib's own timeout, one for each tick: its wait is counted from due_,
// not from the moment it is added, so the ticks keep their grid.
void TTimer::Arm() {
  const std::int64_t wait = due_ - g_get_monotonic_time();
  const auto milliseconds = static_cast<guint>(wait > 0 ? (wait + 999) / 1000 : 0);
  source_ = g_timeout_add(milliseconds, &TTimer::OnTimeout, this);
}

int TTimer::OnTimeout(void* timer) {
  auto* self = static_cast<TTimer*>(timer);
  self->source_ = 0;  // this timeout ends here
  Dispatch([self] {
    if (self->OnTimer) self->OnTimer(self);
  });
  // A handler that stopped or restarted the timer has the last word.
  if (self->source_ != 0 || self->rearm_ != 0 || !self->enabled_ || self->interval_ <= 0) return G_SOURCE_REMOVE;
  // The next due time on the grid after this handler's end: the timer's
  // own ticks missed meanwhile collapse into the next one. A tick that
  // falls due while another timer's slow handler runs before the idle
  // below is not skipped: it comes as soon as it is asked for.
  self->due_ = NextDueTime(self->due_, static_cast<std::int64_t>(self->interval_) * 1000, g_get_monotonic_time());
  self->rearm_ = g_idle_add_full(kRearmPriority, &TTimer::OnRearm, self, nullptr);
  return G_SOURCE_REMOVE;
}

int TTimer::OnRearm(void* timer) {
  auto* self = static_cast<TTimer*>(timer);
  self->rearm_ = 0;
  self->Arm();
  return G_SOURCE_REMOVE;
}
