// The overlays by their pixels: the logo at exactly 400 x 130 over its
// shadow, the shadow 7 pixels right of and below it, both over the clock,
// and the badge over everything.
//
// Every screen pixel of the logo boxes is checked against the logo and
// shadow pictures themselves, at half size: where the source pixels around
// it are all opaque it must be white, where both pictures are clear it must
// be what lies beneath, and where only the shadow covers it it must be that
// darkened to 217/255. Pixels on an anti-aliased edge are left out; a logo
// one pixel off in place or size still breaks the rule on thousands.

#include <cmath>

#include "show.h"

namespace e2e {
namespace {

const RgbaImage& Logo() {
  static const RgbaImage logo = ReadPng(VITRANA_SOURCE_DIR "/resources/logo.png");
  return logo;
}

const RgbaImage& Shadow() {
  static const RgbaImage shadow = ReadPng(VITRANA_SOURCE_DIR "/resources/logo_shadow.png");
  return shadow;
}

enum class Cover { kClear, kFull, kEdge };

// How a picture drawn at half size into box covers screen pixel (x, y): its
// 2 x 2 source pixels and one more on each side must agree (the resampling
// filter may reach that far).
Cover CoverAt(const RgbaImage& picture, std::uint8_t fullAlpha, const Rect& box, int x, int y) {
  if (!box.Contains(x, y)) return Cover::kClear;
  const int sx = 2 * (x - box.x), sy = 2 * (y - box.y);
  bool anyClear = false, anyFull = false;
  for (int v = sy - 1; v <= sy + 2; ++v)
    for (int u = sx - 1; u <= sx + 2; ++u) {
      const bool inside = u >= 0 && v >= 0 && u < picture.width() && v < picture.height();
      const std::uint8_t a = inside ? picture.at(u, v).a : 0;
      anyClear |= a == 0;
      anyFull |= a == fullAlpha;
      if (a != 0 && a != fullAlpha) return Cover::kEdge;
    }
  return anyClear && anyFull ? Cover::kEdge : anyFull ? Cover::kFull : Cover::kClear;
}

Rgb Darkened(Rgb c) {
  auto channel = [](int v) { return static_cast<std::uint8_t>(std::lround(v * (255 - 38) / 255.0)); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

struct OverlayCheck {
  int white = 0, shadowed = 0, beneath = 0, wrong = 0;
  std::string firstWrong;
};

// Checks the pixels of area (inside the logo boxes) against the pictures,
// with beneath(x, y) telling what lies under them (nullopt: not known).
template <class Beneath>
OverlayCheck CheckOverlay(const RgbImage& screen, int screenWidth, const Rect& area, Beneath beneath, int tolerance) {
  const Rect logo = LogoBox(screenWidth), shadow = ShadowBox(screenWidth);
  OverlayCheck check;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Cover l = CoverAt(Logo(), 255, logo, x, y);
      const Cover s = CoverAt(Shadow(), 38, shadow, x, y);
      std::optional<Rgb> expected;
      int* tally = nullptr;
      if (l == Cover::kFull) {
        expected = kWhite;
        tally = &check.white;
      } else if (l == Cover::kClear && s != Cover::kEdge) {
        const std::optional<Rgb> under = beneath(x, y);
        if (!under) continue;
        expected = s == Cover::kFull ? Darkened(*under) : *under;
        tally = s == Cover::kFull ? &check.shadowed : &check.beneath;
      }
      if (!expected) continue;
      if (Near(screen.at(x, y), *expected, tolerance)) {
        ++*tally;
      } else if (check.wrong++ == 0) {
        std::ostringstream text;
        text << "at " << x << "," << y << ": " << screen.at(x, y) << " instead of " << *expected;
        check.firstWrong = text.str();
      }
    }
  return check;
}

class ShowDrawing : public SandboxedTest {};

TEST_F(ShowDrawing, LogoAtHalfSizeOverItsShadowSevenPixelsAway) {
  WriteShow();
  XServer x({.width = 1024, .height = 768});
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  const RgbImage screen = CaptureScreen(x.display());
  // The whole area of both boxes and a margin around them.
  const Rect area{1024 - 440, 20, 420, 150};
  const auto check = CheckOverlay(
      screen, 1024, area, [](int, int) { return std::optional<Rgb>(kSlideColour); }, kJpegTolerance);
  EXPECT_EQ(check.wrong, 0) << check.firstWrong << "; " << SaveArtifact(screen, "screen");
  EXPECT_GT(check.white, 5000);
  EXPECT_GT(check.shadowed, 3000);
  EXPECT_GT(check.beneath, 20000);
}

// On a low screen the clock's white box (top H - 100) runs under the lower
// edge of the logo boxes. Its rows above the digits are plain white.
TEST_F(ShowDrawing, LogoAndShadowOverTheClock) {
  WriteShow();
  const int w = 700, h = 250;
  XServer x({.width = w, .height = h});
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  const RgbImage screen = CaptureScreen(x.display());
  const int clockTop = h - 100;
  const Rect logo = LogoBox(w);
  // The digits' first row, measured left of the logo boxes.
  int digitsTop = clockTop;
  while (digitsTop < h && screen.Count(0, digitsTop, logo.x, 1, kWhite) == logo.x) ++digitsTop;
  // The clock's right edge, measured below the logo boxes.
  int clockRight = 0;
  while (clockRight < w && !Near(screen.at(clockRight, clockTop + 50), kSlideColour, kJpegTolerance)) ++clockRight;
  ASSERT_GT(digitsTop, clockTop + 4) << SaveArtifact(screen, "screen");
  ASSERT_GT(clockRight, logo.x + 100) << SaveArtifact(screen, "screen");
  const Rect area{logo.x, clockTop, clockRight - logo.x, digitsTop - clockTop};
  const auto check = CheckOverlay(
      screen, w, area, [](int, int) { return std::optional<Rgb>(kWhite); }, 2);
  EXPECT_EQ(check.wrong, 0) << check.firstWrong << "; " << SaveArtifact(screen, "screen");
  EXPECT_GT(check.shadowed, 100) << "the shadow must darken the clock's white box";
}

// On a screen 180 pixels high the badge (top H - 30) runs over the lower
// edge of the logo and its shadow. A badge of full blocks is compared with
// one without them: inside the blocks every pixel must be pure white,
// wherever the shadow lies too.
TEST_F(ShowDrawing, BadgeOverEverything) {
  const int w = 700, h = 180;
  auto badgeArea = [&](const std::string& version) {
    WriteShow({.version = version});
    XServer x({.width = w, .height = h});
    Program program(x);
    EXPECT_TRUE(WaitForShow(x, program)) << program.Describe();
    return CaptureScreen(x.display(), {w - 200, h - 30, 200, 30});
  };
  const RgbImage plain = badgeArea("\n");
  const RgbImage blocks = badgeArea("\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\n");
  auto changed = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < plain.width() && y < plain.height() && plain.at(x, y) != blocks.at(x, y);
  };
  const Rect shadow = ShadowBox(w);
  int inside = 0, overShadow = 0, notWhite = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      // Inside the blocks, away from their anti-aliased edges.
      if (!changed(x, y) || !changed(x - 1, y) || !changed(x + 1, y) || !changed(x, y - 1) || !changed(x, y + 1))
        continue;
      ++inside;
      if (blocks.at(x, y) != kWhite) ++notWhite;
      if (CoverAt(Shadow(), 38, shadow, w - 200 + x, h - 30 + y) == Cover::kFull) ++overShadow;
    }
  EXPECT_GT(inside, 200);
  EXPECT_GT(overShadow, 20) << "the blocks must cross the shadow for this test to mean anything";
  EXPECT_EQ(notWhite, 0) << SaveArtifact(blocks, "badge");
}

}  // namespace
}  // namespace e2e
