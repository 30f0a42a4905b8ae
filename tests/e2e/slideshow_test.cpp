// The slide show as it runs: the order of the slides, the wrap at the first
// missing number, a slide that cannot be loaded, slides changed while the
// show runs, an empty slide, a key pressed during a long decode, and a
// screen that never blanks. Every slide has a colour of its own; the show is
// read back from the screen's first column.

#include <filesystem>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 640, kHeight = 480;

std::string MissingSlideReport(int number) {
  return "Unable to open file \"" + SlidePath(number) + "\"." + kReportTail;
}

// The show's files: the interval, and the slides listed, each in its own
// colour; the numbers in `empty` are zero-byte files.
void WriteSlides(const std::string& interval, const std::vector<int>& present, const std::vector<int>& empty = {}) {
  WriteShow({.interval = interval + "\n", .slides = {}});
  for (int n : present) PutSlide(n, SlideColour(n));
  for (int n : empty) WriteFile(SlidePath(n), "");
}

class Slideshow : public SandboxedTest {};

struct OrderCase {
  const char* name;
  std::vector<int> present;
  std::vector<int> empty;
  // The slides seen from start-up on; 0 is an empty slide area.
  std::vector<int> expected;
  friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class SlideOrder : public Slideshow, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SlideOrder, RunsFromOneToTheFirstMissingNumber) {
  const OrderCase& c = GetParam();
  WriteSlides("300", c.present, c.empty);
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  bool emptyAreaUniform = true;
  const auto events = WatchSlides(x, SlidePalette(), c.expected.size(), 10s, [&](const auto& seen) {
    if (seen.back().slide != 0) return;
    // Nothing of a slide is left anywhere the overlays leave free, wherever
    // the clock is (its box reaches from the left edge past the middle).
    const Rgb at = seen.back().colour;
    for (auto [px, py] : {std::pair{kWidth - 5, 200}, {kWidth / 2, kHeight - 5}, {kWidth - 5, 5}})
      emptyAreaUniform &= CaptureScreen(x.display(), {px, py, 1, 1}).at(0, 0) == at;
    emptyAreaUniform &= at != kBlack;
  });
  EXPECT_EQ(Slides(events), c.expected) << Describe(events);
  EXPECT_TRUE(emptyAreaUniform) << Describe(events) << "; " << SaveArtifact(CaptureScreen(x.display()), "screen");
  EXPECT_FALSE(FindDialog(x.display(), program.Pid())) << "no slide here is an error";
  EXPECT_TRUE(program.Running()) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Show, SlideOrder,
                         ::testing::Values(OrderCase{"FiveSlides", {1, 2, 3, 4, 5}, {}, {1, 2, 3, 4, 5, 1, 2}},
                                           OrderCase{"GapBeforeFive", {1, 2, 3, 5}, {}, {1, 2, 3, 1, 2, 3}},
                                           OrderCase{"ZeroByteSlide", {1, 3}, {2}, {1, 0, 3, 1, 0, 3}}),
                         [](const auto& param) { return std::string(param.param.name); });

struct MissingTwoCase {
  const char* name;
  std::vector<int> present;
  // The slides once a slide 2 has been put in place. The tick that shows
  // it at last counts on from the number it tested, 2, to 3: the pass after
  // it starts again at slide 1.
  std::vector<int> afterwards;
  friend void PrintTo(const MissingTwoCase& c, std::ostream* out) { *out << c.name; }
};

class MissingSlideTwo : public Slideshow, public ::testing::WithParamInterface<MissingTwoCase> {};

// Every tick tries slide 2 again and reports it; slide 1 and the clock stay.
// Once a slide 2 is there, the show goes on from it. The slide timer waits
// for its tick's report to be closed, so what is done while a report is open
// comes before the next tick.
TEST_P(MissingSlideTwo, ReportedOnEveryTickUntilItIsThere) {
  WriteSlides("300", GetParam().present);
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  for (int tick = 1; tick <= 2; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    const auto boxWindow = program.WaitForDialog();
    ASSERT_TRUE(boxWindow) << program.Describe();
    const auto box = WaitForDialogText(bus, program.Pid());
    ASSERT_TRUE(box) << program.Describe();
    EXPECT_EQ(box->Text(), MissingSlideReport(2));
    const ShowColumn look = LookAtColumn(x);
    EXPECT_TRUE(Near(look.slide, SlideColour(1), kColourTolerance)) << look.slide;
    EXPECT_EQ(look.clockTop, kHeight - 100) << "the clock stays where start-up put it";
    if (tick == 2) break;  // closed once the watch below has had its first look
    ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
    // The next tick's report may be up before this one is seen gone.
    ASSERT_TRUE(WaitUntil([&] {
      const auto open = FindDialog(x.display(), program.Pid());
      return !open || open->id() != boxWindow->id();
    }));
  }
  PutSlide(2, SlideColour(2));
  bool pressed = false;
  const auto events = WatchSlides(x, SlidePalette(), 1 + GetParam().afterwards.size(), 10s, [&](const auto& seen) {
    if (seen.size() == 1) pressed = PressDialogButton(bus, program.Pid(), "OK");
  });
  ASSERT_TRUE(pressed);
  std::vector<int> expected = {1};
  expected.insert(expected.end(), GetParam().afterwards.begin(), GetParam().afterwards.end());
  EXPECT_EQ(Slides(events), expected) << Describe(events);
  ASSERT_GE(events.size(), 2u);
  EXPECT_NE(events[1].settled.clockTop, kHeight - 100) << "a tick that loads moves the clock";
  EXPECT_TRUE(program.Running()) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Show, MissingSlideTwo,
                         ::testing::Values(MissingTwoCase{"OnlySlideOne", {1}, {2, 1}},
                                           MissingTwoCase{"HigherSlidesExist", {1, 3}, {2, 1, 2, 3}}),
                         [](const auto& param) { return std::string(param.param.name); });

// Start-up reports slide 1 and shows an empty slide area; the first tick
// shows slide 2, the show runs to the last slide, the wrap reports slide 1
// with the last slide and the clock left as they were, and the tick after
// shows slide 2 again.
TEST_F(Slideshow, MissingSlideOneIsReportedAtEachWrap) {
  WriteSlides("1500", {2, 3});
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), MissingSlideReport(1));
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();

  const auto events = WatchSlides(x, SlidePalette(), 3, 10s);
  ASSERT_EQ(Slides(events), (std::vector<int>{0, 2, 3})) << Describe(events);
  EXPECT_NE(events[0].colour, kBlack) << "the window's background, not an unpainted screen";
  box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), MissingSlideReport(1));
  const ShowColumn look = LookAtColumn(x);
  EXPECT_TRUE(Near(look.slide, SlideColour(3), kColourTolerance)) << look.slide;
  EXPECT_EQ(look.clockTop, events[2].settled.clockTop) << "a failed tick leaves the clock";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  EXPECT_TRUE(WaitForSlide(x, 2)) << program.Describe();
}

// A slide appended while the last one is up comes next; a slide replaced
// comes with its new content at its next turn; one appended while slide 1
// is up after a wrap waits for its turn in that pass.
TEST_F(Slideshow, SlidesChangedWhileRunningShowAtTheirNextTurn) {
  WriteSlides("400", {1, 2, 3});
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  const auto events = WatchSlides(x, SlidePalette(), 10, 15s, [&](const auto& seen) {
    if (seen.size() == 3) PutSlide(4, SlideColour(4));  // slide 3 is up
    if (seen.size() == 5) {                             // slide 1, after the wrap
      PutSlide(2, SlideColour(5));
      PutSlide(5, SlideColour(6));
    }
  });
  EXPECT_EQ(Slides(events), (std::vector<int>{1, 2, 3, 4, 1, 5, 3, 4, 6, 1})) << Describe(events);
}

// The program's open descriptors, as the paths they lead to.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
  return false;
}

// Slide 2 is large and progressive; the key goes in while the program reads
// it, and the show ends once that tick is over.
TEST_F(Slideshow, KeyDuringALongDecodeEndsTheShowAfterThatTick) {
  WriteSlides("300", {1});
  WriteProgressiveJpeg(SlidePath(2), 8000, 6000, SlideColour(2));
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  ASSERT_TRUE(WaitUntil([&] { return HasOpen(program.Pid(), SlidePath(2)); }, 5s, 1ms)) << program.Describe();
  TapKey(x.display(), XK_Return);
  ASSERT_TRUE(HasOpen(program.Pid(), SlidePath(2))) << "the decode ended before the key went in";
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "");
}

// With nobody at the keyboard the X server would start its screen saver
// after 2 seconds; while the show runs it never does, and once the show has
// ended it does again.
TEST_F(Slideshow, ScreenNeverBlanksWhileTheShowRuns) {
  WriteSlides("0", {1});
  XServer x({.width = kWidth, .height = kHeight, .screenSaverSeconds = 2});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  EXPECT_FALSE(WaitUntil([&] { return x.IsScreenSaverRunning(); }, 4s)) << "twice the timeout";
  TapKey(x.display(), XK_Return);
  ASSERT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return x.IsScreenSaverRunning(); }, 6s)) << "the saver is given back";
}

}  // namespace
}  // namespace e2e
