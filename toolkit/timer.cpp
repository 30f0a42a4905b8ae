#include "toolkit/timer.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>

#include "runtime/exceptions.h"
#include "toolkit/dispatch.h"
#include "toolkit/tick_schedule.h"

namespace {

// The repaint's own priority, below input: input comes first, and the
// repaint a tick asks for is queued before the re-arming, so it runs first
// in the same pass of the loop.
constexpr int kRearmPriority = GDK_PRIORITY_REDRAW;

}  // namespace

struct TTimer::Source {
  GSource base;
  TTimer* timer;

  // Ready at the due time while the timer is armed. Reading the due time
  // at each pass, rather than handing GLib a ready time, spares every
  // re-arming a wake-up of the loop.
  static gboolean Prepare(GSource* source, gint* timeout);
  static gboolean Check(GSource* source);
  static gboolean DispatchTick(GSource* source, GSourceFunc, gpointer);
  static gboolean Rearm(gpointer timer);
};

gboolean TTimer::Source::Prepare(GSource* source, gint* timeout) {
  const TTimer& timer = *reinterpret_cast<Source*>(source)->timer;
  *timeout = -1;
  if (timer.rearm_ != 0) return FALSE;
  const gint64 wait = timer.due_ - g_source_get_time(source);
  if (wait <= 0) return TRUE;
  *timeout = static_cast<gint>(std::min<gint64>((wait + 999) / 1000, G_MAXINT));
  return FALSE;
}

// The same test after the wait: the source's time has been read anew.
gboolean TTimer::Source::Check(GSource* source) {
  gint unused = 0;
  return Prepare(source, &unused);
}

gboolean TTimer::Source::DispatchTick(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->timer->Tick();
  return G_SOURCE_CONTINUE;
}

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
  static GSourceFuncs funcs = {&Source::Prepare, &Source::Check, &Source::DispatchTick, nullptr, nullptr, nullptr};
  source_ = reinterpret_cast<Source*>(g_source_new(&funcs, sizeof(Source)));
  source_->timer = this;
  due_ = g_get_monotonic_time() + static_cast<gint64>(interval_) * 1000;
  g_source_attach(&source_->base, nullptr);
}

gboolean TTimer::Source::Rearm(gpointer timer) {
  auto* self = static_cast<TTimer*>(timer);
  self->rearm_ = 0;
  const std::int64_t interval = static_cast<std::int64_t>(self->interval_) * 1000;
  self->due_ = NextDueTime(self->due_, interval, g_get_monotonic_time());
  return G_SOURCE_REMOVE;
}

void TTimer::Stop() {
  if (rearm_) g_source_remove(rearm_);
  rearm_ = 0;
  if (!source_) return;
  g_source_destroy(&source_->base);
  g_source_unref(&source_->base);
  source_ = nullptr;
}

void TTimer::Tick() {
  Source* ticking = source_;
  Dispatch([this] {
    if (OnTimer) OnTimer(this);
  });
  // The handler may have stopped or restarted the timer: then that stands.
  if (source_ != ticking || !source_) return;
  // Not due again before input and the repaint the tick asked for have had
  // their turn. When the loop keeps up, that is long before the next due
  // time, and the schedule is the same as re-arming at once.
  rearm_ = g_idle_add_full(kRearmPriority, &Source::Rearm, this, nullptr);
}
