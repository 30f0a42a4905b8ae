// A slide as the screen shows it: stretched over the whole screen whatever
// its size and aspect, and an unusable slide file reported with the previous
// slide left on screen.

#include <filesystem>

#include "show_probe.h"

namespace e2e {
namespace {

constexpr int kWidth = 800, kHeight = 600;

const Rgb kQuadrants[] = {{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 200, 40}};

// The middle of each screen quadrant, away from the logo, clock and badge.
const std::pair<int, int> kQuadrantSpots[] = {{kWidth / 4, kHeight / 4},
                                              {3 * kWidth / 4, kHeight / 2 - 60},
                                              {kWidth / 4, 3 * kHeight / 4 - 60},
                                              {3 * kWidth / 4, 3 * kHeight / 4 - 60}};

class SlideLoading : public SandboxedTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// A 2 x 2 block slide of any size and aspect covers the screen: each block
// fills its quarter of the screen.
TEST_P(SlideLoading, StretchesTheSlideOverTheScreen) {
  const auto [width, height] = GetParam();
  WriteShow({.slides = {}});
  WriteSlide(1, Blocks(width, height, 2, 2, {std::begin(kQuadrants), std::end(kQuadrants)}));
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  const auto showsQuadrants = [&] {
    const RgbImage screen = CaptureScreen(x.display());
    for (int i = 0; i < 4; ++i) {
      const auto [px, py] = kQuadrantSpots[i];
      if (!Near(screen.at(px, py), kQuadrants[i], kColourTolerance)) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitUntil(showsQuadrants)) << SaveArtifact(CaptureScreen(x.display()), "screen");
}

INSTANTIATE_TEST_SUITE_P(Show, SlideLoading,
                         ::testing::Values(std::pair{64, 16}, std::pair{1600, 1200}, std::pair{2400, 300}),
                         [](const auto& tested) {
                           return std::to_string(tested.param.first) + "x" + std::to_string(tested.param.second);
                         });

struct UnusableCase {
  const char* name;
  std::optional<std::string> content;  // of slide 2; nullopt: a directory there
  std::string message;
  friend void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }
};

class UnusableSlide : public SandboxedTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableSlide, IsReportedAndTheSlideBeforeStays) {
  WriteShow({.interval = "700\n", .slides = {}});
  PutSlide(1, SlideColour(1));
  if (GetParam().content) {
    WriteFile(SlidePath(2), *GetParam().content);
  } else {
    std::filesystem::create_directory(SlidePath(2));
  }
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), GetParam().message + kReportTail);
  EXPECT_TRUE(Near(LookAtColumn(x).slide, SlideColour(1), kColourTolerance));
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  ASSERT_TRUE(WaitUntil([&] { return !FindDialog(x.display(), program.Pid()); }));
  EXPECT_TRUE(Near(LookAtColumn(x).slide, SlideColour(1), kColourTolerance));
  TapKey(x.display(), XK_q);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Show, UnusableSlide,
    ::testing::Values(UnusableCase{"PngNamedJpg", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                   "Wrong image format."},
                      UnusableCase{"NoPictureAfterTheStart", std::string("\xFF\xD8\xFF\xD9", 4), "JPEG error."},
                      UnusableCase{"DirectoryAtThePath", std::nullopt, "Unable to open file \"/opt/marvio/2.jpg\"."}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace e2e
