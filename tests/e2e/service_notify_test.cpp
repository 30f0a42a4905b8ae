// The show under a service manager, seen from the manager's socket (one of
// the test's own): ready once it runs, a status that names the slide up and
// the last error, watchdog pings only while the event loop turns, and a
// status of its own when its display goes away.

#include <algorithm>

#include "show.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr Rgb kOtherColour{160, 60, 40};
constexpr Rgb kThirdColour{60, 150, 60};

// Pings every 100 ms.
ProgramOptions Supervised(const NotifyListener& manager) {
  return {.env = {{"NOTIFY_SOCKET", manager.Address()}, {"WATCHDOG_USEC", "200000"}}};
}

// Whether no value follows the same one: the status goes only on a change.
bool NoRepeats(const std::vector<std::string>& values) {
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

class ServiceNotifyTest : public SandboxedTest {};

TEST_F(ServiceNotifyTest, ReadyWithTheWindowThenTheStatusFollowsTheSlides) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour, kOtherColour, kThirdColour}});
  XServer x;
  NotifyListener manager;
  Program program(x, Supervised(manager));
  ASSERT_TRUE(manager.WaitForLine("READY=1")) << program.Describe() << manager.Describe();
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  // Start-up put slide 1 up before the window was shown.
  std::vector<std::string> beforeReady;
  for (const NotifyMessage& message : manager.Messages()) {
    if (message.text == "READY=1") break;
    if (message.text.rfind("STATUS=", 0) == 0) beforeReady.push_back(message.text.substr(7));
  }
  EXPECT_EQ(beforeReady, (std::vector<std::string>{"no slide on screen", "slide 1 on screen"})) << manager.Describe();
  // Round the slides once: 2 and 3, then 1 again.
  ASSERT_TRUE(WaitUntil([&] { return manager.Values("STATUS").size() >= 5; })) << manager.Describe();
  std::vector<std::string> statuses = manager.Values("STATUS");
  statuses.resize(5);
  EXPECT_EQ(statuses, (std::vector<std::string>{"no slide on screen", "slide 1 on screen", "slide 2 on screen",
                                                "slide 3 on screen", "slide 1 on screen"}));
  EXPECT_TRUE(WaitUntil([&] { return manager.Count("WATCHDOG=1") >= 5; })) << manager.Describe();
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(manager.Count("READY=1"), 1) << manager.Describe();
  EXPECT_TRUE(NoRepeats(manager.Values("STATUS"))) << manager.Describe();
}

// A box waiting for OK is a running show: ready comes with the box of a
// failed start-up, before any window, and the loop inside the box pings.
// Standard error there is the journal's stream: the line is an error's.
TEST_F(ServiceNotifyTest, ABoxAtStartIsReadyAndTheStatusCarriesItsMessage) {
  WriteShow({.interval = std::nullopt, .slides = {kSlideColour}});
  XServer x;
  NotifyListener manager;
  ProgramOptions options = Supervised(manager);
  options.stderrAsJournal = true;
  Program program(x, options);
  ASSERT_TRUE(manager.WaitForLine("READY=1")) << program.Describe() << manager.Describe();
  ASSERT_TRUE(program.WaitForDialog()) << program.Describe();
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "the window shows only after the box";
  EXPECT_EQ(manager.Values("STATUS"),
            (std::vector<std::string>{"no slide on screen", "no slide on screen; last error: File not found."}));
  const int pings = manager.Count("WATCHDOG=1");
  EXPECT_TRUE(WaitUntil([&] { return manager.Count("WATCHDOG=1") >= pings + 3; })) << manager.Describe();
  EXPECT_NE(program.Stderr().find("<3>vitrana: File not found.\n"), std::string::npos) << program.Stderr();

  TapKey(x.display(), XK_Return);  // OK
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(manager.Count("READY=1"), 1) << manager.Describe();
}

// A failed slide leaves the slide before up, and the status says both.
TEST_F(ServiceNotifyTest, AFailedSlideKeepsTheSlideBeforeAndBecomesTheLastError) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour, kOtherColour}});
  WriteFile(SlidePath(2), "\x89PNG\r\n\x1a\n not a JPEG");
  XServer x;
  NotifyListener manager;
  Program program(x, Supervised(manager));
  ASSERT_TRUE(manager.WaitForLine("STATUS=slide 1 on screen; last error: Wrong image format."))
      << program.Describe() << manager.Describe();
  ASSERT_TRUE(program.WaitForDialog()) << program.Describe();
  EXPECT_EQ(program.Stderr().find("<3>"), std::string::npos) << "not the journal: plain lines";
}

// A display that answers no more holds the show in its next round trip:
// the loop stops, and so do the pings, until the display goes on.
TEST_F(ServiceNotifyTest, PingsStopWhileTheDisplayHoldsTheShow) {
  WriteShow({.interval = "100\n", .slides = {kSlideColour, kOtherColour}});
  XServer x;
  NotifyListener manager;
  Program program(x, Supervised(manager));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  ASSERT_TRUE(WaitUntil([&] { return manager.Count("WATCHDOG=1") >= 3; })) << manager.Describe();

  x.Freeze();
  // An absence is the point: pings stop for good, so none for a second
  // (ten periods) is the sign; while they go on the last stays recent.
  const bool silent =
      WaitUntil([&] { return std::chrono::steady_clock::now() - manager.LastTime("WATCHDOG=1") > 1s; }, 15s);
  const int pingsWhileHeld = manager.Count("WATCHDOG=1");
  x.Thaw();
  ASSERT_TRUE(silent) << "the pings went on while the display held the show: " << manager.Describe();
  EXPECT_TRUE(program.Running()) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return manager.Count("WATCHDOG=1") >= pingsWhileHeld + 3; }))
      << "no pings once the display went on: " << manager.Describe();
}

// The session ends under a running show: a status of its own, which the
// unit does not restart on, after a line that says why.
TEST_F(ServiceNotifyTest, ALostDisplayEndsWithItsOwnStatus) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour, kOtherColour}});
  XServer x;
  NotifyListener manager;
  ProgramOptions options = Supervised(manager);
  options.stderrAsJournal = true;
  Program program(x, options);
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  ASSERT_TRUE(manager.WaitForLine("STATUS=slide 2 on screen")) << manager.Describe();
  const std::string display = x.name();
  x.Lose();
  EXPECT_EQ(program.WaitForExit(), 69) << program.Describe();
  EXPECT_NE(program.Stderr().find("<3>vitrana: the X display " + display + " is gone"), std::string::npos)
      << program.Stderr();
}

}  // namespace
}  // namespace e2e
