// The logo and its shadow: format, colours, and one shared silhouette.
#include <gtest/gtest.h>

#include <algorithm>

#include "picture_reading.h"

namespace {

constexpr int kWidth = 800, kHeight = 260;

class LogoPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    logo_ = new Pixels(DecodePng(ReadResourceFile("logo.png")));
    shadow_ = new Pixels(DecodePng(ReadResourceFile("logo_shadow.png")));
  }
  static void TearDownTestSuite() {
    delete logo_;
    delete shadow_;
  }
  static Pixels* logo_;
  static Pixels* shadow_;
};
Pixels* LogoPictures::logo_ = nullptr;
Pixels* LogoPictures::shadow_ = nullptr;

TEST(LogoFiles, AreEightBitRgbaNotInterlaced) {
  for (const char* name : {"logo.png", "logo_shadow.png"}) {
    SCOPED_TRACE(name);
    const PngHeader header = ReadPngHeader(ReadResourceFile(name));
    EXPECT_EQ(header.width, 800u);
    EXPECT_EQ(header.height, 260u);
    EXPECT_EQ(header.bit_depth, 8);
    EXPECT_EQ(header.colour_type, 6);
    EXPECT_EQ(header.interlace, 0);
  }
}

TEST_F(LogoPictures, LogoIsWhiteWithAntiAliasedEdges) {
  ASSERT_EQ(logo_->width, kWidth);
  ASSERT_EQ(logo_->height, kHeight);
  int visible = 0, opaque = 0, partial = 0, not_white = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = logo_->At(x, y);
      if (p[3] == 0) continue;
      ++visible;
      if (p[3] == 255) {
        ++opaque;
      } else {
        ++partial;
      }
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++not_white;
    }
  }
  EXPECT_EQ(not_white, 0);
  // A thin frame and a wordmark: far from empty, far from a filled panel.
  EXPECT_GT(visible, 30000);
  EXPECT_LT(visible, 80000);
  EXPECT_GT(opaque, visible / 2);
  EXPECT_GT(partial, 1000);
}

TEST_F(LogoPictures, ShadowIsFaintBlackWithHardEdges) {
  ASSERT_EQ(shadow_->width, kWidth);
  ASSERT_EQ(shadow_->height, kHeight);
  int odd = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = shadow_->At(x, y);
      if (p[3] == 0) continue;
      if (p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 38) ++odd;
    }
  }
  EXPECT_EQ(odd, 0);
}

TEST_F(LogoPictures, ShadowHasExactlyTheLogosSilhouette) {
  ASSERT_EQ(logo_->rgba.size(), shadow_->rgba.size());
  int only_logo = 0, only_shadow = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool in_logo = logo_->At(x, y)[3] != 0, in_shadow = shadow_->At(x, y)[3] != 0;
      only_logo += in_logo && !in_shadow;
      only_shadow += in_shadow && !in_logo;
    }
  }
  EXPECT_EQ(only_logo, 0);
  EXPECT_EQ(only_shadow, 0);
}

TEST_F(LogoPictures, ShapeFillsTheCanvasLeavingMargins) {
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (logo_->At(x, y)[3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // About columns 6 to 793 and rows 7 to 253, never touching the canvas edge.
  EXPECT_GE(left, 3);
  EXPECT_LE(left, 9);
  EXPECT_GE(right, 790);
  EXPECT_LE(right, 796);
  EXPECT_GE(top, 4);
  EXPECT_LE(top, 10);
  EXPECT_GE(bottom, 250);
  EXPECT_LE(bottom, 256);
}

// The star stands in a break of the frame's top edge: straight down the
// middle the first thing met is the star, and the band is cut beside it.
TEST_F(LogoPictures, FrameTopIsBrokenByTheStar) {
  const int centre = kWidth / 2;
  int star_top = -1;
  for (int y = 0; y < kHeight && star_top < 0; ++y) {
    if (logo_->At(centre, y)[3] == 255) star_top = y;
  }
  ASSERT_GE(star_top, 0);
  EXPECT_LE(star_top, 12);

  // A quarter of the way along, the top band is solid somewhere below the star's tip.
  int band_row = -1;
  for (int y = 0; y < kHeight / 2 && band_row < 0; ++y) {
    if (logo_->At(kWidth / 4, y)[3] == 255) band_row = y;
  }
  ASSERT_GT(band_row, star_top);
  int cut = 0;
  for (int x = centre - 60; x <= centre + 60; ++x) cut += logo_->At(x, band_row)[3] == 0;
  EXPECT_GT(cut, 0) << "the top band runs through the centre unbroken";
}

}  // namespace
