// The program's life from outside: the refusal, the standard error report
// (its text, OK going on, Abort ending with 1), a second failure while the
// report is open, and a failure once termination was requested.

#include "show.h"

#include <signal.h>

#include <regex>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

const char* const kReportTail =
    "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";

class Lifecycle : public SandboxedTest {};

TEST_F(Lifecycle, RefusesWithoutTheVersionFile) {
  WriteShow({.version = std::nullopt});
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), "Необходима ОС Orvela Linux!");
  const auto boxWindow = program.WaitForDialog();
  ASSERT_TRUE(boxWindow);
  EXPECT_EQ(boxWindow->NetWmName(), "");
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "shown only after the box";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  // The show never ran: not an ordinary ending.
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
}

struct ReportCase {
  const char* name;
  std::optional<std::string> interval;
  std::string message;  // as the box shows it
  friend void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorReport : public Lifecycle, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ErrorReport, ShowsTheMessageAndOkGoesOn) {
  WriteShow({.interval = GetParam().interval});
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), GetParam().message + kReportTail);
  const auto boxWindow = program.WaitForDialog();
  ASSERT_TRUE(boxWindow);
  EXPECT_EQ(boxWindow->NetWmName(), "vitrana");
  EXPECT_EQ(box->buttons.size(), 2u);
  EXPECT_NE(std::find(box->buttons.begin(), box->buttons.end(), "Abort"), box->buttons.end());
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "reported before the window shows";

  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  // The window comes up with what the start-up did before the failure:
  // the logo, but no badge, and no slide yet.
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, 800, 600}; }));
  EXPECT_TRUE(PointerBecomes(x, LogoBox(800).x + 5, 30, false));
  EXPECT_TRUE(PointerBecomes(x, 800 - 200 + 3, 600 - 30 + 5, true)) << "no badge";
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Startup, ErrorReport,
    ::testing::Values(ReportCase{"MissingIntervalFile", std::nullopt, "File not found."},
                      ReportCase{"IntervalNotANumber", "abc\n", "\"abc\" is an invalid integer."},
                      ReportCase{"EmptyIntervalFile", "", "\"\" is an invalid integer."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Lifecycle, AbortEndsWithFailureStatusBeforeTheWindowShows) {
  WriteShow({.interval = std::nullopt});
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(WaitForDialogText(bus, program.Pid())) << program.Describe();
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "Abort"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(program.Stdout(), "");
}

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
  std::this_thread::sleep_for(400ms);  // lets the tick fall due
  ASSERT_EQ(kill(program.Pid(), SIGCONT), 0);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  const std::regex expected(
      "Exception at [0-9A-Fa-f]+: EFOpenError:\nUnable to open file \"/opt/marvio/2\\.jpg\"\\.\n?");
  EXPECT_TRUE(std::regex_match(program.Stdout(), expected)) << program.Stdout();
  EXPECT_FALSE(FindDialog(x.display(), program.Pid()));
}

}  // namespace
}  // namespace e2e
