#include "toolkit/timer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <vector>

#include "runtime/exceptions.h"
#include "toolkit/application.h"
#include "toolkit/tick_schedule.h"

namespace {

TEST(TickSchedule, StaysOnTheGridAndSkipsMissedTicks) {
  struct Case {
    std::int64_t due, interval, now, next;
  };
  for (const Case c : {Case{1000, 100, 1010, 1100},    // handler took 10: no drift
                       Case{1000, 100, 1100, 1200},    // exactly at the next one: it has passed
                       Case{1000, 100, 1350, 1400},    // three missed: one late tick, then the grid
                       Case{1000, 100, 999, 1100}}) {  // handler ended before its own due time
    EXPECT_EQ(NextDueTime(c.due, c.interval, c.now), c.next) << c.due << " " << c.now;
  }
}

// Runs the default main loop until `enough` holds or the watchdog fires.
void RunLoopUntil(const std::function<bool()>& enough, int watchdogMs) {
  const gint64 end = g_get_monotonic_time() + watchdogMs * 1000LL;
  while (!enough() && g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

TEST(Timer, SlowTickGivesOneLateTickThenTheGridAgain) {
  TTimer timer(nullptr);
  std::vector<gint64> ticks;
  timer.OnTimer = [&](TObject*) {
    ticks.push_back(g_get_monotonic_time());
    if (ticks.size() == 1) g_usleep(1050 * 1000);  // misses three due times
  };
  const gint64 start = g_get_monotonic_time();
  timer.SetInterval(300);
  RunLoopUntil([&] { return ticks.size() >= 2; }, 5000);
  ASSERT_EQ(ticks.size(), 2u);
  // Due times lie at start + 300 k: the second tick waits for the next one
  // after the slow handler (1500), not coming at once (1350). That it is not
  // counted from the handler's end (1650) is NextDueTime's table above: a
  // busy machine may deliver any tick late, so no upper bound is asserted.
  EXPECT_GE(ticks[1] - start, 1500 * 1000);
}

// A handler far slower than its interval never runs back to back: input
// (default priority, here taking a while) and the repaint the tick asked for
// (an idle of the display's redraw priority) come first.
TEST(Timer, SlowTicksLeaveInputAndRepaintTheirTurn) {
  constexpr int kRedrawPriority = G_PRIORITY_HIGH_IDLE + 20;
  TTimer timer(nullptr);
  std::string order;
  auto note = [](int priority, std::string& seen, char what) {
    struct Note {
      std::string* seen;
      char what;
    };
    g_idle_add_full(
        priority,
        [](gpointer data) {
          const auto* n = static_cast<Note*>(data);
          *n->seen += n->what;
          if (n->what == 'i') g_usleep(3 * 1000);
          return G_SOURCE_REMOVE;
        },
        new Note{&seen, what}, [](gpointer data) { delete static_cast<Note*>(data); });
  };
  timer.OnTimer = [&](TObject*) {
    order += 't';
    g_usleep(5 * 1000);  // five intervals
    note(G_PRIORITY_DEFAULT, order, 'i');
    note(kRedrawPriority, order, 'p');
  };
  timer.SetInterval(1);
  RunLoopUntil([&] { return order.size() >= 15; }, 5000);
  EXPECT_EQ(order.substr(0, 15), "tiptiptiptiptip");
}

// A tick that falls due while another timer's slow handler runs (the clock
// while a large slide loads) comes right after that handler, before
// anything the loop does when idle: the clock never skips a second after a
// slide that took longer than one.
TEST(Timer, TickDueDuringAnotherSlowHandlerComesRightAfterIt) {
  TTimer clock(nullptr);
  TTimer slide(nullptr);
  std::string order;
  clock.OnTimer = [&](TObject*) { order += 'c'; };
  slide.OnTimer = [&](TObject*) {
    order += 's';
    if (order.find('m') != std::string::npos) return;
    g_usleep(300 * 1000);  // the clock falls due meanwhile
    g_idle_add(
        [](gpointer seen) {
          *static_cast<std::string*>(seen) += 'm';
          return G_SOURCE_REMOVE;
        },
        &order);
  };
  clock.SetInterval(200);
  slide.SetInterval(200);
  RunLoopUntil([&] { return order.find('m') != std::string::npos; }, 5000);
  const std::size_t slow = order.find('s');
  ASSERT_NE(slow, std::string::npos);
  EXPECT_EQ(order.substr(slow, 3), "scm") << order;
}

TEST(Timer, IntervalSetterStopsRestartsOrKeepsTheCount) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  timer.SetInterval(40);
  RunLoopUntil([&] { return ticks >= 2; }, 2000);
  EXPECT_GE(ticks, 2);

  timer.SetInterval(0);
  ticks = 0;
  RunLoopUntil([] { return false; }, 150);
  EXPECT_EQ(ticks, 0) << "0 stops the timer";

  timer.SetInterval(40);
  try {
    timer.SetInterval(-1);
    ADD_FAILURE() << "a negative interval must fail";
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), "No timers available");
  }
  RunLoopUntil([] { return false; }, 150);
  EXPECT_EQ(ticks, 0) << "a negative interval stops the timer";
}

TEST(Timer, DisabledTimerDoesNotTickAndLoadingDefersTheStart) {
  TComponent owner(nullptr);
  owner.BeginLoading();
  auto* timer = new TTimer(&owner);  // owned by `owner`
  timer->BeginLoading();
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  timer->SetInterval(30);
  RunLoopUntil([] { return false; }, 120);
  EXPECT_EQ(ticks, 0) << "no tick before loading is complete";
  timer->Loaded();
  RunLoopUntil([&] { return ticks > 0; }, 2000);
  EXPECT_GT(ticks, 0);
  timer->SetEnabled(false);
  ticks = 0;
  RunLoopUntil([] { return false; }, 120);
  EXPECT_EQ(ticks, 0);
}

TEST(Timer, FailedTickIsReportedAndTheTimerGoesOn) {
  TApplication app;
  app.Terminate();  // the report then writes to standard output
  TApplication* previous = Application;
  Application = &app;
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    throw EInOutError("File not found");
  };
  timer.SetInterval(30);
  testing::internal::CaptureStdout();
  RunLoopUntil([&] { return ticks >= 2; }, 2000);
  const std::string out = testing::internal::GetCapturedStdout();
  Application = previous;
  EXPECT_EQ(ticks, 2);
  EXPECT_NE(out.find("EInOutError:\nFile not found."), std::string::npos) << out;
}

}  // namespace
