// Resamples a fixed table of made-up pictures and prints one line per case
// with a hash of the resulting pixels. Built twice, with the resampler's
// vector clones and without them, and for each processor the package is
// made for: every build must print the same lines.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/pixel_layout.h"
#include "imaging/resampler.h"
#include "imaging/row_target.h"

namespace {

using imaging::RowFormat;
using imaging::Size;

struct Case {
  const char* name;
  RowFormat format;
  Size source;
  Size target;
  int repeatedFrom;  // the source row from which every row is the same; -1: none
  bool white;        // every sample 255: the sums at their largest
};

// Widths on both sides of the vector units' lanes, every filter, and the
// repeated-rows path.
const Case kCases[] = {
    {"rgb-shrink", RowFormat::kRgb, {643, 371}, {200, 113}, -1, false},
    {"rgb-grow", RowFormat::kRgb, {57, 33}, {301, 190}, -1, false},
    {"rgb-shrink-width-grow-height", RowFormat::kRgb, {500, 40}, {130, 333}, -1, false},
    {"rgb-many-taps", RowFormat::kRgb, {4000, 9}, {7, 2}, -1, false},
    {"rgb-repeated-rows", RowFormat::kRgb, {300, 200}, {97, 61}, 50, false},
    {"rgb-white", RowFormat::kRgb, {333, 222}, {100, 50}, -1, true},
    {"bitmap-shrink", RowFormat::kBitmap, {777, 555}, {100, 99}, -1, false},
    {"bitmap-grow", RowFormat::kBitmap, {31, 17}, {250, 260}, -1, false},
    {"bitmap-same-width", RowFormat::kBitmap, {320, 200}, {320, 77}, -1, false},
    {"bitmap-repeated-rows", RowFormat::kBitmap, {129, 300}, {64, 500}, 120, false},
    {"bitmap-white", RowFormat::kBitmap, {1001, 3}, {13, 5}, -1, true},
};

// The same sequence on every processor: no library generator involved.
class Samples {
 public:
  std::uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint8_t>(state_ >> 32);
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// One source row in the case's format; bitmap rows premultiplied, as the
// resampler gets them.
void FillRow(const Case& c, Samples& samples, std::uint8_t* row) {
  for (int x = 0; x < c.source.width; ++x) {
    if (c.format == RowFormat::kRgb) {
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = c.white ? 255 : samples.Next();
    } else {
      // One sample a statement: the order of a call's arguments is the
      // compiler's to choose, and differs between processors.
      const std::uint8_t alpha = c.white ? 255 : samples.Next();
      const std::uint8_t red = c.white ? 255 : samples.Next();
      const std::uint8_t green = c.white ? 255 : samples.Next();
      const std::uint8_t blue = c.white ? 255 : samples.Next();
      imaging::PutPixel(row + x * imaging::kBytesPerPixel, imaging::MulDiv255(red, alpha),
                        imaging::MulDiv255(green, alpha), imaging::MulDiv255(blue, alpha), alpha);
    }
  }
}

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t length, std::uint64_t hash) {
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3u;
  }
  return hash;
}

std::uint64_t ResampledHash(const Case& c) {
  imaging::Bitmap target{c.target.width, c.target.height,
                         std::vector<std::uint32_t>(static_cast<std::size_t>(c.target.width) * c.target.height)};
  imaging::BitmapRows rows(target);
  imaging::RowResampler resampler(c.source, rows, c.format);
  Samples samples;
  for (int y = 0; y < c.source.height; ++y) {
    FillRow(c, samples, resampler.NextRow());
    if (y == c.repeatedFrom) {
      resampler.RemainingRowsLikeThis();
      break;
    }
    resampler.RowDone();
  }
  return Fnv1a(reinterpret_cast<const std::uint8_t*>(target.pixels.data()),
               target.pixels.size() * sizeof(std::uint32_t), 0xCBF29CE484222325u);
}

}  // namespace

int main() {
  for (const Case& c : kCases) {
    std::printf("%s %dx%d -> %dx%d %016llx\n", c.name, c.source.width, c.source.height, c.target.width, c.target.height,
                static_cast<unsigned long long>(ResampledHash(c)));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
