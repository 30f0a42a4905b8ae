// The error report's limits from outside: a second failure while the
// report is open, and a failure once termination was requested. (The
// refusal and the report's text, OK and Abort: startup_failure_test.cpp.)

#include <signal.h>

#include <regex>
#include <thread>

#include "show.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class Lifecycle : public SandboxedTest {};

// Slide 1 is missing: its report opens, and the slide tick that comes while
// it is open fails too (slide 2 is missing as well).
TEST_F(Lifecycle, SecondFailureWhileReportIsOpenEndsWithFailureStatus) {
  WriteShow({.interval = "300\n", .slides = {}});
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(program.WaitForDialog()) << program.Describe();
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(program.Stdout(), "");
}

// A key press and a failing slide tick handled in one pass: the program is
// held still while the key arrives and the tick falls due, so both are
// pending when it goes on.
TEST_F(Lifecycle, FailureAfterTerminationGoesToStandardOutput) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour}});  // no slide 2
  XServer x;
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  ASSERT_EQ(kill(program.Pid(), SIGSTOP), 0);
  TapKey(x.display(), XK_Return);
  // Nothing shows from outside when the tick falls due in the held program:
  // a fixed wait longer than the interval makes sure it has.
  std::this_thread::sleep_for(400ms);
  ASSERT_EQ(kill(program.Pid(), SIGCONT), 0);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  const std::regex expected(
      "Exception at [0-9A-Fa-f]+: EFOpenError:\nUnable to open file \"/opt/marvio/2\\.jpg\"\\.\n?");
  EXPECT_TRUE(std::regex_match(program.Stdout(), expected)) << program.Stdout();
  EXPECT_FALSE(FindDialog(x.display(), program.Pid()));
}

}  // namespace
}  // namespace e2e
