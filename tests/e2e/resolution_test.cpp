// A screen of 120 pixels per inch: the labels' fonts grow by 120/96 after
// the start-up handler, and nothing else moves.

#include <cmath>

#include "show.h"

namespace e2e {
namespace {

struct Measures {
  int clockTop = -1;    // first white row of the clock's box, at column 1
  int clockHeight = 0;  // its white rows
  int badgeHeight = 0;  // rows of the badge holding white text
  RgbImage logoArea;    // the logo and shadow boxes
  RgbImage screen;
};

Measures Measure(int dpi) {
  const int w = 800, h = 600;
  WriteShow({.version = "1.2.3\n"});
  XServer x({.width = w, .height = h, .dpi = dpi});
  Program program(x);
  EXPECT_TRUE(WaitForShow(x, program)) << program.Describe();
  const RgbImage screen = CaptureScreen(x.display());
  Measures m;
  for (int y = h - 200; y < h && m.clockTop < 0; ++y)
    if (screen.at(1, y) == kWhite) m.clockTop = y;
  while (m.clockTop >= 0 && m.clockTop + m.clockHeight < h && screen.at(1, m.clockTop + m.clockHeight) == kWhite)
    ++m.clockHeight;
  int first = -1, last = -1;
  for (int y = h - 30; y < h; ++y)
    if (screen.Count(w - 200, y, 200, 1, kWhite, 40) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  if (first >= 0) m.badgeHeight = last - first + 1;
  m.logoArea = CaptureScreen(x.display(), {w - 435, 25, 407, 137});
  m.screen = screen;
  return m;
}

class Resolution : public SandboxedTest {};

TEST_F(Resolution, At120DpiOnlyTheLabelFontsGrow) {
  const Measures at96 = Measure(96);
  const Measures at120 = Measure(120);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(at96.clockTop, 600 - 100);
  EXPECT_EQ(at120.clockTop, 600 - 100) << "the clock keeps its place";
  ASSERT_GT(at96.clockHeight, 53);
  // 53 pixels become 66; the box follows the line height.
  EXPECT_NEAR(double(at120.clockHeight) / at96.clockHeight, 66.0 / 53.0, 0.05)
      << at96.clockHeight << " -> " << at120.clockHeight << "; " << SaveArtifact(at96.screen, "96") << " "
      << SaveArtifact(at120.screen, "120");
  // 21 pixels become 26.
  ASSERT_GT(at96.badgeHeight, 10);
  EXPECT_NEAR(double(at120.badgeHeight) / at96.badgeHeight, 26.0 / 21.0, 0.12)
      << at96.badgeHeight << " -> " << at120.badgeHeight;

  int differing = 0;
  for (int y = 0; y < at96.logoArea.height(); ++y)
    for (int x = 0; x < at96.logoArea.width(); ++x)
      if (at96.logoArea.at(x, y) != at120.logoArea.at(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << "the logo and its shadow stay as they are";
}

}  // namespace
}  // namespace e2e
