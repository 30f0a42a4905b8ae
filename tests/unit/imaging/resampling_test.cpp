// The row-by-row resampler against scaling the whole decoded picture at once,
// written out plainly in floating point.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "imaging/picture.h"
#include "imaging/resampler.h"
#include "test_pictures.h"

namespace {

using Taps = std::vector<std::vector<std::pair<int, double>>>;

// Area average when shrinking, bilinear between pixel centres when growing.
Taps ReferenceTaps(int source, int target) {
  // Entry d lists the source positions that feed target position d, each with its weight; the
  // weights of an entry add up to 1.
  Taps taps(target);
  const double scale = static_cast<double>(source) / target;
  for (int d = 0; d < target; ++d) {
    // Equal sizes come here too: the scale is 1 and each target pixel covers exactly one source
    // pixel with weight 1.
    if (target <= source) {
      // From 5 to 2 the scale is 2.5: target 0 covers 0 to 2.5 and weighs sources 0, 1 and 2 by
      // 0.4, 0.4 and 0.2.
      const double low = d * scale, high = (d + 1) * scale;
      for (int s = static_cast<int>(std::floor(low)); s < high; ++s) {
        const double overlap = std::min(high, s + 1.0) - std::max(low, static_cast<double>(s));
        if (overlap > 0) taps[d].push_back({s, overlap / scale});
      }
    } else {
      // The halves line up pixel centres, and the clamp repeats the edge pixels. From 2 to 4, the
      // targets fall at 0, 0.25, 0.75 and 1 after clamping.
      const double x = std::clamp((d + 0.5) * scale - 0.5, 0.0, source - 1.0);
      const int left = static_cast<int>(std::floor(x));
      const double fraction = x - left;
      taps[d].push_back({left, 1 - fraction});
      // On the last source pixel the fraction is 0, so leaving out the neighbour beyond the edge
      // loses no weight.
      if (left + 1 < source) taps[d].push_back({left + 1, fraction});
    }
  }
  return taps;
}

// Rows and columns are weighted independently, and a source pixel counts by the product of its two
// weights. The four bytes of a word are averaged separately, as premultiplied values, with alpha
// treated like any colour.
imaging::Bitmap ReferenceScale(const imaging::Bitmap& source, imaging::Size size) {
  const Taps columns = ReferenceTaps(source.width, size.width);
  const Taps rows = ReferenceTaps(source.height, size.height);
  imaging::Bitmap out{size.width, size.height, std::vector<std::uint32_t>(size.width * size.height)};
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      std::uint32_t word = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double sum = 0;
        for (auto [sy, wy] : rows[y]) {
          for (auto [sx, wx] : columns[x]) {
            sum += wy * wx * (source.pixels[sy * source.width + sx] >> shift & 0xFF);
          }
        }
        // Rounding happens once, after both directions are summed. An average of bytes stays
        // within 255, so it cannot spill into the next channel.
        word |= static_cast<std::uint32_t>(std::lround(sum)) << shift;
      }
      out.pixels[y * size.width + x] = word;
    }
  }
  return out;
}

// Gradients, stripes and a disc: detail at every scale, so any misplaced
// row, column or weight shows.
test::Bytes PhotoLikeJpeg(int width, int height) {
  return test::EncodeJpeg(test::JpegOptions().Sized(width, height), [](int x, int y, unsigned char* rgb) {
    // The disc has a radius of about 17 pixels around (40, 30), so the 97 x 61 picture holds all
    // of it.
    const bool disc = (x - 40) * (x - 40) + (y - 30) * (y - 30) < 300;
    rgb[0] = static_cast<unsigned char>(disc ? 250 : x * 2);
    // Cells 3 wide and 2 high alternate between 200 and 30, giving hard edges in both directions.
    rgb[1] = static_cast<unsigned char>((x / 3 + y / 2) % 2 ? 200 : 30);
    rgb[2] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
  });
}

// Against the 97 x 61 picture these cover the same size, shrinking, growing, and one axis growing
// while the other shrinks.
const std::vector<imaging::Size> kSizes = {{97, 61}, {40, 25}, {13, 100}, {200, 30}, {150, 90}, {1, 1}, {300, 7}};

TEST(Resampling, StreamingDecodeMatchesScalingTheWholePicture) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("slide.jpg", PhotoLikeJpeg(97, 61));
  TPicture whole;
  whole.LoadFromFile(path);
  // The reference starts from the same decoder's full-size output, so JPEG losses are in both
  // sides and only the scaling is compared.
  const imaging::Bitmap full = whole.Rendering(97, 61);

  for (const imaging::Size size : kSizes) {
    TPicture picture;
    // The box is set before loading, so the size to draw is known while the file is decoded;
    // stretching is needed because most sizes do not keep the picture's proportions.
    picture.SetDrawBox(size, {.stretch = true});
    picture.LoadFromFile(path);
    // One step per channel is allowed for rounding that differs from the floating-point reference.
    EXPECT_LE(test::MaxDifference(picture.Rendering(size.width, size.height), ReferenceScale(full, size)), 1)
        << size.width << " x " << size.height;
  }
}

TEST(Resampling, WholeBitmapMatchesReferenceWithTranslucentPixels) {
  imaging::Bitmap source{23, 17, {}};
  for (int i = 0; i < 23 * 17; ++i) {
    const std::uint32_t alpha = static_cast<std::uint32_t>(i * 11 % 256);
    // No colour exceeds its alpha, as premultiplied pixels require: at i = 5 alpha is 55, red 55,
    // green 27 and blue 0.
    source.pixels.push_back(alpha << 24 | (alpha * (i % 3) / 2) << 16 | (alpha / 2) << 8 | alpha * (i % 5) / 4);
  }
  for (const imaging::Size size : kSizes) {
    EXPECT_LE(test::MaxDifference(imaging::Resample(source, size), ReferenceScale(source, size)), 1)
        << size.width << " x " << size.height;
  }
}

// Weights that do not add up exactly would shift a flat area's value.
TEST(Resampling, FlatAreasKeepTheirExactValue) {
  struct Case {
    imaging::Size from, to;
  };
  // Uneven ratios, single-pixel sources and targets, and sizes one pixel apart give weights that
  // are hard to round to an exact total.
  const std::vector<Case> cases = {{{3000, 2}, {1920, 3}}, {{5, 5}, {1, 1}},        {{1, 1}, {9, 4}},
                                   {{7, 3}, {1000, 2}},    {{641, 479}, {37, 500}}, {{1920, 1080}, {1919, 1081}}};
  for (const std::uint32_t colour : {0xFFC8641Eu, 0x80402010u, 0xFFFFFFFFu}) {
    for (const Case& c : cases) {
      imaging::Bitmap source{c.from.width, c.from.height,
                             std::vector<std::uint32_t>(c.from.width * c.from.height, colour)};
      const imaging::Bitmap out = imaging::Resample(source, c.to);
      ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(c.to.width * c.to.height));
      // No tolerance here: averaging equal values must return that value in every channel.
      EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(out.pixels.size(), colour))
          << std::hex << colour << std::dec << " " << c.from.width << "x" << c.from.height << " to " << c.to.width
          << "x" << c.to.height;
    }
  }
}

// Far more source pixels than weight units per target pixel: every
// weight rounds to nothing, yet the result must still be the average.
TEST(Resampling, ExtremeShrinkStillAverages) {
  imaging::Bitmap stripes{40000, 2, {}};
  // The width is even, so both rows start with black and the stripes run vertically, half black
  // and half white.
  for (int i = 0; i < 80000; ++i) stripes.pixels.push_back(i % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  const imaging::Bitmap out = imaging::Resample(stripes, {1, 1});
  // The true average is 127.5; alpha is 255 in every source pixel and must come out unchanged.
  EXPECT_NEAR(test::At(out, 0, 0).r, 128, 2);
  EXPECT_EQ(test::At(out, 0, 0).a, 255);
}

}  // namespace
