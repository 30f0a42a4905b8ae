// Every PNG colour type and depth comes out as premultiplied ARGB words.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "imaging/picture.h"
#include "runtime/exceptions.h"
#include "test_pictures.h"

namespace {

// One encoding to try: the options for writing a one-pixel PNG, and the word the loaded picture
// must then show.
struct Case {
  const char* name;
  test::PngOptions options;
  // Holds the raw PNG bytes of the row: samples of 16 bits take two bytes, high byte first, and a
  // one-bit sample sits in the top bit, hence 0x80 for white.
  test::Bytes row;  // one pixel, 1 x 1
  std::uint32_t expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PngDecoding : public testing::TestWithParam<Case> {};

TEST_P(PngDecoding, GivesPremultipliedArgb) {
  const Case& c = GetParam();
  TPicture picture;
  picture.LoadFromData("TPortableNetworkGraphic", test::EncodePng(c.options, {c.row}));
  const imaging::Bitmap& shown = picture.Rendering(1, 1);
  // An assertion, not an expectation, because the next line reads the first pixel.
  ASSERT_EQ(shown.pixels.size(), 1u);
  EXPECT_EQ(shown.pixels[0], c.expected) << std::hex << shown.pixels[0];
}

// Entry 0 is opaque near-black and entry 1 is blue with alpha 51, so a wrong index or a lost
// transparency table changes the result.
test::PngOptions Palette() {
  test::PngOptions options(1, 1, PNG_COLOR_TYPE_PALETTE, 8);
  options.palette = {9, 9, 9, 0, 0, 255};
  options.paletteAlpha = {255, 51};
  return options;
}

// Each colour is scaled by alpha / 255 and rounded: gray 200 at alpha 100 gives 78.4, so 0x4E
// under alpha 0x64. Palette blue 255 at alpha 51 gives 51, 0x33. The 16-bit sample 0x8080 comes
// down to 0x80.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngDecoding,
    testing::Values(Case{"rgba", test::PngOptions(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8), {255, 0, 0, 128}, 0x80800000},
                    Case{"rgb", test::PngOptions(1, 1, PNG_COLOR_TYPE_RGB, 8), {10, 20, 30}, 0xFF0A141E},
                    Case{"gray", test::PngOptions(1, 1, PNG_COLOR_TYPE_GRAY, 8), {77}, 0xFF4D4D4D},
                    Case{"gray_alpha", test::PngOptions(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8), {200, 100}, 0x644E4E4E},
                    Case{"gray_one_bit", test::PngOptions(1, 1, PNG_COLOR_TYPE_GRAY, 1), {0x80}, 0xFFFFFFFF},
                    Case{"palette_with_transparency", Palette(), {1}, 0x33000033},
                    Case{"sixteen_bit_rgba",
                         test::PngOptions(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16),
                         {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0xFF, 0xFF},
                         0xFFFF8000}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PngDecodingFailure, DamagedDataGivesTheLibrarysReason) {
  test::Bytes bytes = test::EncodePng(test::PngOptions(1, 1, PNG_COLOR_TYPE_RGB, 8), {{1, 2, 3}});
  bytes.resize(bytes.size() - 20);  // the image data and the end are cut off
  TPicture picture;
  try {
    picture.LoadFromData("TPortableNetworkGraphic", bytes);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(e.Message().rfind("PNG error: ", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), std::string("PNG error: ").size());
  }
  EXPECT_TRUE(picture.Empty());
}

// The peak is a high-water mark, in kilobytes on Linux; it does not drop when memory is freed, so
// a buffer released before the second reading can still show.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 68 bytes whose header claims 30000 x 30000: refused before the pixels of
// the claimed size (3.6 GB) are asked for, not after.
TEST(PngDecodingFailure, PictureBeyondTheDecodeBudgetIsRefusedUpFront) {
  std::ifstream file(VITRANA_FIXTURES_DIR "/png-claims-30000x30000.png", std::ios::binary);
  const test::Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A fixture that cannot be opened reads as zero bytes and stops the test here.
  ASSERT_EQ(bytes.size(), 68u);
  const long before = PeakResidentKb();
  TPicture picture;
  try {
    picture.LoadFromData("TPortableNetworkGraphic", bytes);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "PNG error: too large to decode");
  }
  // The limit is 64 MB, far below the claimed picture's 30000 x 30000 x 4 bytes.
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
