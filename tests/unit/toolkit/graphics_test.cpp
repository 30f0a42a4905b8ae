/*
 * Checks the rounding of the point and pixel conversions and how a font reports changes. The first
 * two tests feed fixed numbers to plain functions, negatives included, so that rounding has to be
 * symmetric about zero. The last one drives a single TFont through a series of setters, each step
 * building on the height and the change count left by the one before.
 */
#include "toolkit/graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(Graphics, PointsAndPixelsRoundHalvesAwayFromZero) {
  struct Case {
    int points, ppi, pixels;
  };
  // 40 pt = 53.33 px, 16 pt = 21.33 px, 20 pt = 26.67 px, 3 pt = 4 px, 9 pt = 12 px; 1.5 -> 2 at 72.
  for (const Case c : {Case{40, 96, 53}, Case{16, 96, 21}, Case{20, 96, 27}, Case{40, 120, 67}, Case{9, 96, 12},
                       Case{0, 96, 0}, Case{-40, 96, -53}}) {
    EXPECT_EQ(PointsToPixels(c.points, c.ppi), c.pixels) << c.points << "pt at " << c.ppi;
  }
  // 27 px = 20.25 pt, 21 px = 15.75 pt, 53 px = 39.75 pt, 2 px = 1.5 pt.
  for (const Case c : {Case{20, 96, 27}, Case{16, 96, 21}, Case{40, 96, 53}, Case{2, 96, 2}, Case{-2, 96, -2}}) {
    EXPECT_EQ(PixelsToPoints(c.pixels, c.ppi), c.points) << c.pixels << "px at " << c.ppi;
  }
}

TEST(Graphics, ResolutionScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDivRounded(53, 120, 96), 66);  // 66.25
  EXPECT_EQ(MulDivRounded(21, 120, 96), 26);  // 26.25
  // Exactly 1.5, so the half goes up to 2; the negative twin below goes to -2, not -1.
  EXPECT_EQ(MulDivRounded(3, 1, 2), 2);
  EXPECT_EQ(MulDivRounded(-3, 1, 2), -2);
  EXPECT_EQ(MulDivRounded(5, 1, 4), 1);  // 1.25
}

TEST(Graphics, FontHoldsPixelHeightAndReportsChanges) {
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.SetHeight(-27);
  EXPECT_EQ(font.PixelHeight(), 27);
  // 27 * 72 / 96 = 20.25, which rounds to 20.
  EXPECT_EQ(font.Size(), 20);
  font.SetSize(40);
  EXPECT_EQ(font.PixelHeight(), 53);
  EXPECT_EQ(font.Height(), -53);
  EXPECT_EQ(changes, 2);
  // Setting a value the font already holds must not call OnChange, so the count stays at 2.
  font.SetSize(40);  // the same height again
  font.SetName("default");
  font.SetStyle({});
  EXPECT_EQ(changes, 2);
  font.SetStyle({TFontStyle::fsBold});
  EXPECT_TRUE(font.Bold());
  EXPECT_EQ(changes, 3);
}

}  // namespace
