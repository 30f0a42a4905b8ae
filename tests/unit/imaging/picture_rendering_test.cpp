// What the picture keeps and draws: colours where they belong at any aspect
// ratio, the kept rendering reused, other sizes made from the source.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>

#include "imaging/picture.h"
#include "imaging/resampler.h"
#include "runtime/exceptions.h"
#include "test_pictures.h"

namespace {

struct Rgb {
  int r, g, b;
};
// Quadrants: top-left, top-right, bottom-left, bottom-right.
constexpr std::array<Rgb, 4> kQuadrants = {{{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {240, 240, 240}}};

test::Bytes QuadrantsJpeg(int width, int height) {
  return test::EncodeJpeg(test::JpegOptions().Sized(width, height), [=](int x, int y, unsigned char* rgb) {
    // The lower half adds 2 and the right half adds 1, which gives the order of kQuadrants: bottom
    // left is 2. With an odd width such as 37 the left half has 18 columns and the right 19.
    const Rgb& c = kQuadrants[(y >= height / 2) * 2 + (x >= width / 2)];
    rgb[0] = static_cast<unsigned char>(c.r);
    rgb[1] = static_cast<unsigned char>(c.g);
    rgb[2] = static_cast<unsigned char>(c.b);
  });
}

// Colours are written as given, not multiplied by the alpha, which is how PNG stores them.
test::Bytes SolidPng(int width, int height, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  test::Bytes row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {r, g, b, a});
  return test::EncodePng(test::PngOptions(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8),
                         std::vector<test::Bytes>(static_cast<std::size_t>(height), row));
}

TEST(PictureRendering, QuadrantsLandWhereTheyBelongAtAnyAspectRatio) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("1.jpg", QuadrantsJpeg(64, 32));
  // The first box narrows and heightens the picture, the second widens and flattens it, and the
  // third keeps its size.
  for (const imaging::Size box : {imaging::Size{30, 60}, imaging::Size{100, 20}, imaging::Size{64, 32}}) {
    TPicture picture;
    picture.SetDrawBox(box, {.stretch = true});
    picture.LoadFromFile(path);
    const imaging::Bitmap& shown = picture.Rendering(box.width, box.height);
    for (int q = 0; q < 4; ++q) {
      // The middle of each quadrant, away from the blended borders. In the 30 x 60 box quadrant 3
      // is probed at x = 7 + 15 = 22 and y = 15 + 30 = 45.
      const int x = box.width / 4 + (q % 2) * box.width / 2, y = box.height / 4 + (q / 2) * box.height / 2;
      const test::Argb got = test::At(shown, x, y);
      EXPECT_NEAR(got.r, kQuadrants[q].r, 6) << box.width << "x" << box.height << " quadrant " << q;
      EXPECT_NEAR(got.g, kQuadrants[q].g, 6) << box.width << "x" << box.height << " quadrant " << q;
      EXPECT_NEAR(got.b, kQuadrants[q].b, 6) << box.width << "x" << box.height << " quadrant " << q;
    }
  }
}

TEST(PictureRendering, DecodesToTheSizeOfItsBoxAndKeepsThatRendering) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("1.jpg", QuadrantsJpeg(37, 23));
  TPicture picture;
  picture.SetDrawBox({50, 40}, {.stretch = true});
  picture.LoadFromFile(path);
  EXPECT_EQ(picture.Width(), 37);
  EXPECT_EQ(picture.Height(), 23);
  EXPECT_EQ(picture.DrawSize(), (imaging::Size{50, 40}));

  // Repaints at the drawn size reuse the kept pixels: nothing is made anew.
  const imaging::Bitmap& first = picture.Rendering(50, 40);
  // Kept to compare addresses: equal pixels at another address would mean the rendering was made
  // again.
  const std::uint32_t* pixels = first.pixels.data();
  EXPECT_EQ(&picture.Rendering(50, 40), &first);
  EXPECT_EQ(picture.Rendering(50, 40).pixels.data(), pixels);
  // A size with a zero side gives an empty bitmap, and asking for it must not cost the kept
  // rendering, as the next line checks.
  EXPECT_TRUE(picture.Rendering(0, 40).Empty());
  EXPECT_EQ(picture.Rendering(50, 40).pixels.data(), pixels);
}

TEST(PictureRendering, UnsetDrawSizeKeepsFullSize) {
  test::ScratchDirectory scratch;
  TPicture picture;
  picture.LoadFromFile(scratch.Write("1.jpg", QuadrantsJpeg(37, 23)));
  // With no draw box set before the load, the picture is decoded at its own size.
  const imaging::Bitmap& shown = picture.Rendering(37, 23);
  EXPECT_EQ(shown.width, 37);
  EXPECT_EQ(shown.pixels.size(), 37u * 23u);
}

// A box that changes after the load gets the kept rendering scaled; the
// file, still in place, is not read again (decoding it at the new size would
// give sharp quadrant edges instead).
TEST(PictureRendering, AnotherSizeScalesTheKeptRenderingWithoutReadingTheFile) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("1.jpg", QuadrantsJpeg(64, 32));
  TPicture picture;
  picture.SetDrawBox({8, 8}, {.stretch = true});
  picture.LoadFromFile(path);
  // A copy, because the picture is asked for another size before this one is compared.
  const imaging::Bitmap kept = picture.Rendering(8, 8);

  picture.SetDrawBox({120, 70}, {.stretch = true});
  EXPECT_EQ(picture.DrawSize(), (imaging::Size{120, 70}));
  const imaging::Bitmap& scaled = picture.Rendering(120, 70);
  ASSERT_EQ(scaled.width, 120);
  // A difference of 0 means the large rendering came from the 8 x 8 pixels.
  EXPECT_EQ(test::MaxDifference(scaled, imaging::Resample(kept, {120, 70})), 0);
}

TEST(PictureRendering, FileReplacedSinceTheLoadIsNotShownUntilLoaded) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("1.jpg", test::SolidJpeg(test::JpegOptions(), {200, 20, 20}));
  TPicture picture;
  picture.SetDrawBox({8, 8}, {.stretch = true});
  picture.LoadFromFile(path);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  scratch.Write("1.jpg", test::SolidJpeg(test::JpegOptions(), {20, 20, 200}));

  // 30 x 30 differs from the box used at the load, so new pixels must be made, and they must come
  // from the red picture in memory although a blue one now has its name. The last check repeats
  // this with no file at all.
  const test::Argb shown = test::At(picture.Rendering(30, 30), 15, 15);
  EXPECT_NEAR(shown.r, 200, 6);
  EXPECT_NEAR(shown.b, 20, 6);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_NEAR(test::At(picture.Rendering(10, 10), 5, 5).r, 200, 6);
}

// Each load writes into the storage of the rendering before the last; no
// pixel of an earlier slide may survive, whatever failed in between.
TEST(PictureRendering, SlideAfterSlideShowsEachExactlyAsAFreshLoadWould) {
  test::ScratchDirectory scratch;
  // The third slide fails to load, so the fourth follows a failure. Sizes both repeat and change
  // along the way, so storage is tried with pictures that match the last one and with one that
  // does not.
  const std::vector<std::string> slides = {
      scratch.Write("1.jpg", QuadrantsJpeg(64, 32)),
      scratch.Write("2.jpg", test::SolidJpeg(test::JpegOptions().Sized(64, 32), {10, 20, 200})),
      scratch.Write("3.jpg", test::BadProgressionJpeg()),
      scratch.Write("4.jpg", QuadrantsJpeg(48, 40)),
      scratch.Write("5.jpg", test::SolidJpeg(test::JpegOptions().Sized(64, 32), {200, 220, 20})),
      scratch.Write("6.jpg", QuadrantsJpeg(64, 32)),
  };
  for (const imaging::Size box : {imaging::Size{64, 32}, imaging::Size{30, 20}}) {
    TPicture picture;
    picture.SetDrawBox(box, {.stretch = true});
    for (const std::string& path : slides) {
      // A new picture has no earlier storage, so its pixels are the reference for the one that
      // goes through the slides.
      TPicture fresh;
      fresh.SetDrawBox(box, {.stretch = true});
      try {
        fresh.LoadFromFile(path);
      } catch (const EJPEG&) {
        // The reused picture must refuse the same file, and then goes on to the next slide without
        // being reset.
        EXPECT_THROW(picture.LoadFromFile(path), EJPEG);
        continue;
      }
      picture.LoadFromFile(path);
      EXPECT_EQ(picture.Rendering(box.width, box.height).pixels, fresh.Rendering(box.width, box.height).pixels)
          << path << " in " << box.width << " x " << box.height;
    }
  }
}

TEST(PictureRendering, StoredPictureIsResampledFromItsOwnCopyOfTheData) {
  TPicture picture;
  picture.SetDrawBox({90, 90}, {.stretch = true, .proportional = true});
  {
    test::Bytes bytes = SolidPng(80, 26, 255, 255, 255, 128);
    picture.LoadFromData("TPortableNetworkGraphic", bytes);
    // Wipes the caller's bytes after the load. The larger rendering further down can then come out
    // right only from data the picture holds itself.
    std::fill(bytes.begin(), bytes.end(), 0);
  }
  EXPECT_EQ(picture.Width(), 80);
  EXPECT_EQ(picture.Height(), 26);
  // The proportional box of 90 x 90 gives a height of 26 * 90 / 80 = 29.25, cut to 29.
  EXPECT_EQ(picture.Rendering(90, 29).width, 90);

  const imaging::Bitmap& large = picture.Rendering(400, 130);
  ASSERT_EQ(large.height, 130);
  // Pixels are premultiplied: white at alpha 128 becomes 128, or 0x80, in the colour bytes as in
  // the alpha. The size is five times the source's, and an even picture must stay even right up to
  // its edges.
  EXPECT_EQ(large.pixels, std::vector<std::uint32_t>(400 * 130, 0x80808080u));
}

// A stored picture first drawn at its own size and then at another gives
// the same pixels as one decoded straight to that size.
TEST(PictureRendering, StoredPictureAtItsOwnSizeIsScaledLikeADecodeAtTheNewSize) {
  std::vector<test::Bytes> rows;
  for (int y = 0; y < 26; ++y) {
    test::Bytes row;
    for (int x = 0; x < 80; ++x) {
      // Three of the values fit a byte as they are: at most 79 * 3 = 237, 25 * 9 = 225 and 79 +
      // 175 = 254. The product reaches 1975 and is wrapped. Alpha changes from pixel to pixel, so
      // a mistake in weighting colours by it would show.
      row.insert(row.end(), {static_cast<unsigned char>(x * 3), static_cast<unsigned char>(y * 9),
                             static_cast<unsigned char>((x * y) % 256), static_cast<unsigned char>(x + y * 7)});
    }
    rows.push_back(row);
  }
  const test::Bytes bytes = test::EncodePng(test::PngOptions(80, 26, PNG_COLOR_TYPE_RGB_ALPHA, 8), rows);
  TPicture wholeFirst;
  wholeFirst.LoadFromData("TPortableNetworkGraphic", bytes);
  // Makes the picture produce its full-size rendering first, the state from which the new size is
  // then asked.
  ASSERT_EQ(wholeFirst.Rendering(80, 26).width, 80);
  TPicture straight;
  straight.SetDrawBox({33, 61}, {.stretch = true});
  straight.LoadFromData("TPortableNetworkGraphic", bytes);
  EXPECT_EQ(wholeFirst.Rendering(33, 61).pixels, straight.Rendering(33, 61).pixels);
}

TEST(PictureRendering, StoredPictureOfUnknownClassIsRefused) {
  TPicture picture;
  const test::Bytes bytes = SolidPng(2, 2, 1, 2, 3, 255);
  try {
    // The bytes are a proper PNG, so the refusal is due to the class name.
    picture.LoadFromData("TBitmap", bytes);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture class \"TBitmap\"");
  }
  // The refused load leaves the new picture as empty as it was.
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
