#include "toolkit/service_manager.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "imaging/decode_progress.h"
#include "runtime/service_notify.h"
#include "show/status_line.h"
#include "toolkit/dispatch.h"
#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

namespace {

// While a slide decodes the event loop stands still: the decoder's own
// progress then tells the manager that the show moves on, at most this
// often, and before the show is ready it also pushes the start timeout on
// by this much each time (a slow slide 1 is no failed start; one that makes
// no progress for this long is).
constexpr std::chrono::seconds kProgressPeriod{1};
constexpr std::chrono::seconds kStartExtension{60};

struct Notification {
  std::optional<NotifySocket> socket;
  ServiceStatus status;
  std::string sentStatus;
  bool ready = false;
  bool failing = false;  // the last send failed: said once, until one succeeds
  std::optional<std::chrono::microseconds> watchdog;
  std::chrono::steady_clock::time_point lastProgress{};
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

// Called by the decoder as it moves on, on the program's own thread.
void TellDecodeProgress() {
  Notification& state = State();
  const auto now = std::chrono::steady_clock::now();
  auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kProgressPeriod);
  if (state.watchdog)
    period = std::min(period, std::chrono::duration_cast<std::chrono::steady_clock::duration>(*state.watchdog / 2));
  if (now - state.lastProgress < period) return;
  state.lastProgress = now;
  std::string message;
  if (state.watchdog) message = "WATCHDOG=1";
  if (!state.ready) {
    const auto extension = std::chrono::duration_cast<std::chrono::microseconds>(kStartExtension).count();
    message += (message.empty() ? "" : "\n") + std::string("EXTEND_TIMEOUT_USEC=") + std::to_string(extension);
  }
  if (!message.empty()) Send(message);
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
    state.watchdog = WatchdogInterval();
    if (state.watchdog) StartWatchdog(*state.watchdog);
    imaging::SetDecodeProgressHandler(TellDecodeProgress);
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
