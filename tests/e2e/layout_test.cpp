// The layout start-up makes from the first monitor's size: the logo, its
// shadow, the clock and the badge on screens of several sizes.

#include <algorithm>

#include "startup_screen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Pixels of two pictures of one size that differ by more than tolerance.
int Differing(const RgbImage& a, const RgbImage& b, int tolerance) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += !Near(a.at(x, y), b.at(x, y), tolerance);
  return differing;
}

// The logo's visible extent in its 800 x 260 picture (alpha above 0).
Rect PictureInk(const char* file) {
  const RgbaImage picture = ReadPng(std::string(VITRANA_SOURCE_DIR "/resources/") + file);
  int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.at(x, y).a > 0) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

class StartupLayout : public SandboxedTest {};

// Everything is placed from the first monitor's width and height: the
// worked example of a 1920 x 1080 screen, another size, and monitor 0 of
// two. The boxes' edges are exact where the pointer changes shape (the
// arrow over them, none over the slide); the pixels show what is drawn in
// them, and the corners look the same on every screen.
TEST_F(StartupLayout, FollowsTheFirstMonitor) {
  WriteShow({.version = "1.7.2\n"});
  struct Screen {
    const char* name;
    XServerOptions options;
    int w, h;  // of monitor 0
  };
  const Screen screens[] = {
      {"1920x1080", {.width = 1920, .height = 1080}, 1920, 1080},
      {"1024x768", {.width = 1024, .height = 768}, 1024, 768},
      {"two-monitors", {.width = 1400, .height = 700, .monitors = {{0, 0, 800, 600}, {800, 0, 600, 700}}}, 800, 600},
  };
  // The logo is drawn at half size, its shadow 7 pixels right and down.
  const Rect logoInk = PictureInk("logo.png"), shadowInk = PictureInk("logo_shadow.png");
  std::optional<RgbImage> firstLogo, firstBadge;
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    XServer x(s.options);
    Program program(x);
    const auto window = WaitForShow(x, program);
    ASSERT_TRUE(window) << program.Describe();
    const int w = s.w, h = s.h;
    EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, w, h}; })) << window->Geometry();

    struct Edge {
      const char* what;
      int x, y;
      bool blank;
    };
    const Edge edges[] = {
        {"logo's top left", w - 435, 25, false},      {"left of the logo", w - 436, 25, true},
        {"above the logo", w - 435, 24, true},        {"shadow's bottom right", w - 29, 161, false},
        {"right of the shadow", w - 28, 161, true},   {"below the shadow", w - 29, 162, true},
        {"clock's top left", 0, h - 100, false},      {"above the clock", 0, h - 101, true},
        {"badge's top left", w - 200, h - 30, false}, {"left of the badge", w - 201, h - 30, true},
        {"above the badge", w - 200, h - 31, true},
    };
    for (const Edge& e : edges)
      EXPECT_TRUE(PointerBecomes(x, e.x, e.y, e.blank)) << e.what << " at " << e.x << "," << e.y;
    MovePointer(x.display(), w / 2, h / 2);

    const RgbImage screen = CaptureScreen(x.display());
    const Rect logos = InkExtent(screen, {w - 450, 10, 450, 170}, kSlideColour, kInkTolerance);
    EXPECT_NEAR(logos.x, w - 435 + logoInk.x / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(logos.y, 25 + logoInk.y / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(Right(logos), w - 428 + Right(shadowInk) / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(logos.y + logos.height, 32 + (shadowInk.y + shadowInk.height) / 2, 1);
    EXPECT_EQ(screen.at(0, h - 100), kWhite) << "the clock's white box";
    const Rect badge = InkExtent(screen, {w - 230, h - 60, 230, 60}, kSlideColour, kInkTolerance);
    EXPECT_GE(badge.x, w - 200) << SaveArtifact(screen, s.name);
    EXPECT_LE(badge.x, w - 196);
    EXPECT_GE(badge.y, h - 30);
    EXPECT_LE(badge.y, h - 20);

    const RgbImage logoCorner = CaptureScreen(x.display(), {w - 440, 20, 440, 150});
    const RgbImage badgeCorner = BadgeArea(x, w, h);
    if (!firstLogo) {
      firstLogo = logoCorner;
      firstBadge = badgeCorner;
      continue;
    }
    EXPECT_EQ(Differing(logoCorner, *firstLogo, 2), 0) << "the logo's corner differs";
    EXPECT_EQ(Differing(badgeCorner, *firstBadge, 2), 0) << "the badge's corner differs";
  }
}

}  // namespace
}  // namespace e2e
