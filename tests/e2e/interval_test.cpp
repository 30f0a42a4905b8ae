// The interval file as the show reads it: a few ways of writing 300
// milliseconds through the real file (every form of the number is in the
// unit table of StrToInt, every line end in that of ReadFirstLine), and the
// values that stop the slide timer for good, side by side with the stored
// interval that keeps ticking.

#include <sys/stat.h>

#include <algorithm>

#include "startup_screen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct IntervalCase {
  const char* name;
  std::string interval;
  friend void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }
};

class StartupInterval : public SandboxedTest {};
class IntervalForm : public StartupInterval, public ::testing::WithParamInterface<IntervalCase> {};

constexpr auto kReadInterval = 300ms;

// Each form means 300 milliseconds: the two slides take turns that often,
// each turn announced on the show's status line. A misread value gives no
// turn within seconds (the stored 15000, or 0) or turns far quicker. The
// bound is half the three intervals between the first turn and the fourth,
// room enough for lines taken in late on a slow machine.
TEST_P(IntervalForm, SlidesTakeTurnsAtTheReadInterval) {
  WriteShow({.interval = GetParam().interval, .slides = {kSlideColour, kSecondSlideColour}});
  const int w = 800, h = 600;
  NotifyListener manager;  // the show names each slide it puts up there
  XServer x({.width = w, .height = h});
  Program program(x, {.env = {{"NOTIFY_SOCKET", manager.Address()}}});
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  // No slide, then slide 1 at start-up, then four turns.
  std::vector<SlideStatus> shown;
  WaitUntil([&] { return (shown = manager.SlideStatuses()).size() >= 6; }, 5s, 5ms);
  ASSERT_GE(shown.size(), 6u) << "the slides took turns fewer than 4 times in 5 s\n" << manager.Describe();
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].slide, i == 0 ? 0 : 2 - i % 2) << manager.Describe();
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(shown[5].received - shown[2].received);
  EXPECT_GE(span, 3 * kReadInterval / 2) << "three intervals between the first turn and the fourth";
  const Area now = SlideAreaShows(x, w, h);
  EXPECT_TRUE(now == Area::kFirstSlide || now == Area::kSecondSlide) << now;
}

// Blanks, sign and prefix are kept by the read, and a last line without
// its end is read whole; a zero byte ends the number, not the read.
INSTANTIATE_TEST_SUITE_P(Startup, IntervalForm,
                         ::testing::Values(IntervalCase{"DecimalBeforeCrLf", "300\r\n"},
                                           IntervalCase{"BlanksSignAndHexWithoutLineEnd", " \t+0x12C"},
                                           IntervalCase{"EndedByAZeroByte", std::string("300\0 and more\n", 14)}),
                         [](const auto& param) { return std::string(param.param.name); });

// The dialogs of a program, by their titles: the refusal has none, the
// error report the program's name.
std::vector<std::string> DialogTitles(const XServer& x, pid_t pid) {
  std::vector<std::string> titles;
  for (const XWindow& w : ProgramWindows(x.display(), pid))
    if (w.IsDialog()) titles.push_back(w.NetWmName());
  std::sort(titles.begin(), titles.end());
  return titles;
}

// Timers that are stopped for good, against one that keeps the stored 15000
// milliseconds: all run side by side, each on its own screen, until that
// one has shown slide 2. The files are read only at start-up, so each
// program's are written just before it starts.
//
// Two refusals are left open meanwhile, so that their slide tick comes
// inside the box's wait: one loads slide 1 into the window that is not
// shown; the other, run by a user who may not read slide 1, fails there,
// and its report opens over the refusal.
TEST_F(StartupInterval, StoppedForGoodWhileTheStoredIntervalTicks) {
  WriteShow({.version = std::nullopt, .interval = "15000\n", .slides = {kSlideColour, kSecondSlideColour}});
  ASSERT_EQ(chmod(SlidePath(1).c_str(), 0600), 0);
  const int w = 800, h = 600;
  enum class Expect { kFirstSlide, kSecondSlide, kEmpty, kRefusalOnly, kReportOverRefusal };
  struct Run {
    const char* name;
    Marker marker;
    std::string interval;
    bool report;  // the start-up fails; OK is pressed
    Expect afterwards;
    std::optional<uid_t> user = {};  // root unless set
    std::unique_ptr<XServer> x = {};
    std::unique_ptr<AccessibilityBus> bus = {};
    std::unique_ptr<Program> program = {};
  };
  Run runs[] = {
      {"refusal left open", Marker::kAbsent, "15000\n", false, Expect::kRefusalOnly},
      {"refusal left open, slide 1 unreadable", Marker::kAbsent, "15000\n", false, Expect::kReportOverRefusal, 65534},
      {"unreadable marker: the stored interval", Marker::kDirectory, "15000\n", true, Expect::kSecondSlide},
      {"0", Marker::kFile, "0\n", false, Expect::kFirstSlide},
      {"4294967296 is 0", Marker::kFile, "4294967296\n", false, Expect::kFirstSlide},
      {"-5", Marker::kFile, "-5\n", true, Expect::kEmpty},
      // Last, so that the others have run at least as long.
      {"15000", Marker::kFile, "15000\n", false, Expect::kSecondSlide},
  };
  Run& control = runs[std::size(runs) - 1];
  NotifyListener controlStatus;  // names the slide the control puts up
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    PlaceMarker(run.marker);
    WriteIntervalFile(run.interval);
    run.x = std::make_unique<XServer>(XServerOptions{.width = w, .height = h});
    if (run.user) {
      // The accessibility bus admits only its own user: watch the windows.
      run.program = std::make_unique<Program>(*run.x, ProgramOptions{.uid = run.user, .gid = run.user});
      ASSERT_TRUE(run.program->WaitForDialog()) << run.program->Describe();
      continue;
    }
    run.bus = std::make_unique<AccessibilityBus>(*run.x);
    ProgramOptions options{.accessibility = run.bus.get()};
    if (&run == &control) options.env = {{"NOTIFY_SOCKET", controlStatus.Address()}};
    run.program = std::make_unique<Program>(*run.x, options);
    // Wait until it has read its files.
    if (run.marker == Marker::kAbsent || run.report) {
      ASSERT_TRUE(WaitForDialogText(*run.bus, run.program->Pid())) << run.program->Describe();
      if (run.report) {
        ASSERT_TRUE(PressDialogButton(*run.bus, run.program->Pid(), "OK"));
      }
    } else {
      ASSERT_TRUE(WaitForShow(*run.x, *run.program)) << run.program->Describe();
    }
  }
  // The control's first tick, 15 s in: announced, then painted.
  ASSERT_TRUE(controlStatus.WaitForLine("STATUS=slide 2 on screen", 20s)) << controlStatus.Describe();
  ASSERT_TRUE(AreaBecomes(*control.x, w, h, Area::kSecondSlide)) << SlideAreaShows(*control.x, w, h);
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    const pid_t pid = run.program->Pid();
    switch (run.afterwards) {
      case Expect::kRefusalOnly: {
        const auto dialogs = ReadDialogs(*run.bus, pid);
        ASSERT_EQ(dialogs.size(), 1u) << "the refusal alone";
        EXPECT_EQ(dialogs[0].Text(), kRefusal);
        EXPECT_FALSE(FindMainWindow(run.x->display(), pid));
        ASSERT_TRUE(PressDialogButton(*run.bus, pid, "OK"));
        break;
      }
      case Expect::kReportOverRefusal: {
        const std::vector<std::string> both = {"", "vitrana"}, refusal = {""};
        ASSERT_TRUE(WaitUntil([&] { return DialogTitles(*run.x, pid) == both; }))
            << testing::PrintToString(DialogTitles(*run.x, pid));
        TapKey(run.x->display(), XK_Return);  // OK in the report, which has the keyboard
        ASSERT_TRUE(WaitUntil([&] { return DialogTitles(*run.x, pid) == refusal; }))
            << testing::PrintToString(DialogTitles(*run.x, pid));
        EXPECT_FALSE(FindMainWindow(run.x->display(), pid));
        TapKey(run.x->display(), XK_Return);
        break;
      }
      default:
        const Area expected = run.afterwards == Expect::kFirstSlide    ? Area::kFirstSlide
                              : run.afterwards == Expect::kSecondSlide ? Area::kSecondSlide
                                                                       : Area::kEmpty;
        EXPECT_EQ(SlideAreaShows(*run.x, w, h), expected);
        EXPECT_TRUE(ClockRuns(*run.x, h)) << run.program->Describe();
        continue;
    }
    EXPECT_EQ(run.program->WaitForExit(), 1) << run.program->Describe();
  }
}

}  // namespace
}  // namespace e2e
