// The start-up's refusal and its failures as a person and the file system
// see them: the refusal reads nothing and ends with 1; each failure of
// start-up is reported before any window shows, OK leaves the window as
// start-up had built it, and Abort ends before any window is mapped.

#include <set>

#include "startup_screen.h"

namespace e2e {
namespace {

// Each box's message also goes to standard error as one whole line.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

struct RefusalCase {
  const char* name;
  Marker marker;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class StartupRefusal : public SandboxedTest, public ::testing::WithParamInterface<RefusalCase> {};

// An information box without a title and with OK alone; nothing of the data
// directory is opened: the check comes before every read. The show never
// ran, so the ending is not an ordinary one.
TEST_P(StartupRefusal, ShowsTheMessageReadsNothingAndEndsWithFailure) {
  WriteShow({.version = std::nullopt, .interval = "300\n", .slides = {kSlideColour, kSecondSlideColour}});
  PlaceMarker(GetParam().marker);
  OpenedFiles opened(kDataDir);
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), kRefusal);
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  const auto boxWindow = program.WaitForDialog();
  ASSERT_TRUE(boxWindow);
  EXPECT_EQ(boxWindow->NetWmName(), "");
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "shown only after the box";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(opened.Names(), std::set<std::string>{});
  EXPECT_TRUE(HasLine(program.Stderr(), std::string("vitrana: ") + kRefusal))
      << "for the journal: " << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupRefusal,
                         ::testing::Values(RefusalCase{"Absent", Marker::kAbsent},
                                           RefusalCase{"DanglingLink", Marker::kDanglingLink}),
                         [](const auto& param) { return std::string(param.param.name); });

struct ReportCase {
  const char* name;
  Marker marker;
  std::optional<std::string> interval;  // nullopt: no interval file
  std::string message;                  // as the box shows it, before the two lines of the report
  std::set<std::string> opened;         // in the data directory
  friend void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }
};

class StartupReport : public SandboxedTest {};
class StartFailure : public StartupReport, public ::testing::WithParamInterface<ReportCase> {};

// The standard error report, titled with the program's name, with OK and
// Abort. After OK the window comes up with what start-up did before the
// failure: full screen, the logo and the clock (which runs), but no badge
// and no slide; nothing after the failing step has read a file.
TEST_P(StartFailure, ThenTheWindowWithoutBadgeOrSlide) {
  const ReportCase& c = GetParam();
  WriteShow({.version = std::nullopt, .interval = c.interval, .slides = {kSlideColour}});
  PlaceMarker(c.marker);
  OpenedFiles opened(kDataDir);
  const int w = 800, h = 600;
  XServer x({.width = w, .height = h});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), c.message + kReportTail);
  EXPECT_EQ(box->buttons.size(), 2u);
  EXPECT_NE(std::find(box->buttons.begin(), box->buttons.end(), "Abort"), box->buttons.end());
  const auto boxWindow = program.WaitForDialog();
  ASSERT_TRUE(boxWindow);
  EXPECT_EQ(boxWindow->NetWmName(), "vitrana");
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "reported during start-up";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));

  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, w, h}; }));
  ASSERT_TRUE(LogoDrawn(x, w));
  EXPECT_EQ(SlideAreaShows(x, w, h), Area::kEmpty);
  const Rgb background = SlideArea(x, w, h);
  EXPECT_EQ(InkExtent(BadgeArea(x, w, h), background, kInkTolerance), Rect{}) << "no badge";
  EXPECT_TRUE(PointerBecomes(x, LogoBox(w).x + 5, 30, false)) << "the logo's box";
  EXPECT_TRUE(PointerBecomes(x, w - 200 + 3, h - 30 + 5, true)) << "no badge box";
  EXPECT_TRUE(ClockRuns(x, h));
  EXPECT_EQ(SlideAreaShows(x, w, h), Area::kEmpty) << "no slide tick";
  EXPECT_EQ(opened.Names(), c.opened);
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_TRUE(HasLine(program.Stderr(), "vitrana: " + c.message)) << "for the journal: " << program.Stderr();
}

const std::set<std::string> kIntervalOnly = {"time.cfg"};

INSTANTIATE_TEST_SUITE_P(
    Startup, StartFailure,
    ::testing::Values(
        ReportCase{"MarkerIsADirectory", Marker::kDirectory, "300\n", "Access denied.", {}},
        ReportCase{"MissingIntervalFile", Marker::kFile, std::nullopt, "File not found.", {}},
        ReportCase{"EmptyIntervalFile", Marker::kFile, "", "\"\" is an invalid integer.", kIntervalOnly},
        ReportCase{"IntervalNotANumber", Marker::kFile, "abc\n", "\"abc\" is an invalid integer.", kIntervalOnly},
        ReportCase{"TrailingBlank", Marker::kFile, "15000 \n", "\"15000 \" is an invalid integer.", kIntervalOnly},
        ReportCase{"InnerBlank", Marker::kFile, "15 000\n", "\"15 000\" is an invalid integer.", kIntervalOnly},
        ReportCase{"ExponentBeforeCrLf", Marker::kFile, "1.5e4\r\n", "\"1.5e4\" is an invalid integer.", kIntervalOnly},
        ReportCase{"Negative", Marker::kFile, "-5\n", "No timers available.", kIntervalOnly},
        ReportCase{"WrapsToNegative", Marker::kFile, "2147483648\n", "No timers available.", kIntervalOnly}),
    [](const auto& param) { return std::string(param.param.name); });

// Abort in the report ends the program with 1 before its window is ever
// mapped, and writes nothing.
TEST_F(StartupReport, AbortEndsBeforeTheWindowIsEverShown) {
  WriteShow({.interval = "-5\n"});
  XServer x;
  MappedWindows mapped(x);
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(WaitForDialogText(bus, program.Pid())) << program.Describe();
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "Abort"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(mapped.Count(), 1) << "the report box alone";
  EXPECT_EQ(program.Stdout(), "");
}

// Slide 1 missing while slide 2 exists: its load fails last, so everything
// else is in place, the badge too; the slide area stays empty until the
// first slide tick shows slide 2.
TEST_F(StartupReport, MissingSlideOneThenSlideTwoAtTheFirstTick) {
  WriteShow({.interval = "4000\n", .slides = {}});
  WriteSlide(2, RgbImage(64, 48, kSecondSlideColour));
  const int w = 800, h = 600;
  XServer x({.width = w, .height = h});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), std::string("Unable to open file \"/opt/marvio/1.jpg\".") + kReportTail);
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "reported during start-up";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  ASSERT_TRUE(LogoDrawn(x, w));
  ASSERT_EQ(SlideAreaShows(x, w, h), Area::kEmpty) << "(the slide tick came before the test looked?)";
  const Rgb background = SlideArea(x, w, h);
  EXPECT_NE(InkExtent(BadgeArea(x, w, h), background, kInkTolerance), Rect{}) << "the badge";
  EXPECT_TRUE(AreaBecomes(x, w, h, Area::kSecondSlide)) << SlideAreaShows(x, w, h);
}

}  // namespace
}  // namespace e2e
