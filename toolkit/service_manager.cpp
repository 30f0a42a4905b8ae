#include "toolkit/service_manager.h"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "runtime/service_notify.h"
#include "show/status_line.h"
#include "toolkit/dispatch.h"
#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

namespace {

struct Notification {
  std::optional<NotifySocket> socket;
  ServiceStatus status;
  std::string sentStatus;
  bool ready = false;
  bool failing = false;  // the last send failed: said once, until one succeeds
};

Notification& State() {
  static Notification state;
  return state;
}

void SayTroubleOnce(const std::string& what) {
  Notification& state = State();
  if (!state.failing) WriteJournalLine(ProgramTitle(), what, JournalPriority::kWarning);
  state.failing = true;
}

// True when the message went out (or nobody listens).
bool Send(const std::string& message) {
  Notification& state = State();
  if (!state.socket) return true;
  try {
    state.socket->Send(message);
    state.failing = false;
    return true;
  } catch (const std::exception& failure) {
    SayTroubleOnce(std::string("cannot tell the service manager: ") + failure.what());
    return false;
  }
}

void SendStatusIfChanged() {
  Notification& state = State();
  const std::string text = state.status.Text();
  if (text == state.sentStatus) return;
  if (Send("STATUS=" + text)) state.sentStatus = text;
}

gboolean PingWatchdog(gpointer /*unused*/) {
  Dispatch([] { Send("WATCHDOG=1"); });
  return G_SOURCE_CONTINUE;
}

void StartWatchdog(std::chrono::microseconds interval) {
  // Half the interval, as the manager asks: one late ping is no death.
  const auto half = std::chrono::duration_cast<std::chrono::milliseconds>(interval / 2);
  const auto period = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(1, half.count()));
  g_timeout_add(period, PingWatchdog, nullptr);
}

}  // namespace

void StartServiceNotification() {
  Notification& state = State();
  try {
    state.socket = NotifySocket::FromEnvironment();
    if (!state.socket) return;
    SendStatusIfChanged();
    if (const auto interval = WatchdogInterval()) StartWatchdog(*interval);
  } catch (const std::exception& failure) {
    SayTroubleOnce(std::string("cannot tell the service manager: ") + failure.what());
  }
}

void NotifyReady() {
  Notification& state = State();
  if (state.ready) return;
  state.ready = Send("READY=1");
}

void NotifySlideOnScreen(unsigned number) {
  State().status.SetSlideOnScreen(number);
  SendStatusIfChanged();
}

void NotifyFailure(const std::string& message) {
  State().status.SetLastError(message);
  SendStatusIfChanged();
}
