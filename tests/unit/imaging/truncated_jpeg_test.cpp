// A single-scan JPEG whose data ends early: the rest of the picture is the
// decoder's filler. Read from a file, the filler rows are made once and
// repeated; read from memory, the decoder makes every one of them. Both
// must give the same picture.
#include <gtest/gtest.h>

#include <string>

#include "imaging/input_file.h"
#include "imaging/jpeg_decoder.h"
#include "tests/unit/imaging/test_pictures.h"

namespace {

using test::Bytes;

struct TruncatedCase {
  std::string name;
  test::JpegOptions options;
  imaging::Size drawn;
  double kept;  // share of the scan data left in the file
};

Bytes Truncate(Bytes bytes, double kept) {
  const std::size_t scan = test::ScanDataOffset(bytes);
  bytes.resize(scan + static_cast<std::size_t>(static_cast<double>(bytes.size() - scan) * kept));
  return bytes;
}

Bytes Stripes(const test::JpegOptions& options) {
  return test::EncodeJpeg(options, [&](int x, int y, unsigned char* samples) {
    const int components = options.input == JCS_GRAYSCALE ? 1 : options.input == JCS_CMYK ? 4 : 3;
    for (int c = 0; c < components; ++c) samples[c] = static_cast<unsigned char>((x * 7 + y * 3 + c * 50) % 256);
  });
}

class TruncatedJpeg : public testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedJpeg, FileGivesTheDecodersOwnFiller) {
  const TruncatedCase& c = GetParam();
  const Bytes bytes = Truncate(Stripes(c.options), c.kept);
  auto drawSize = [&](int, int) { return c.drawn; };
  const imaging::DecodedPicture fromMemory = imaging::DecodeJpeg(bytes, drawSize);

  test::ScratchDirectory directory;
  imaging::InputFile file(directory.Write("cut.jpg", bytes));
  const imaging::DecodedPicture fromFile = imaging::DecodeJpeg(file, drawSize);

  ASSERT_EQ(fromFile.bitmap.width, c.drawn.width);
  ASSERT_EQ(fromFile.bitmap.height, c.drawn.height);
  EXPECT_EQ(test::MaxDifference(fromFile.bitmap, fromMemory.bitmap), 0);
  // The part that arrived is there, not filler: the top row has stripes.
  EXPECT_NE(test::At(fromFile.bitmap, 0, 0).r, test::At(fromFile.bitmap, c.drawn.width / 2, 0).r);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TruncatedJpeg,
    testing::Values(TruncatedCase{"colour_shrunk", test::JpegOptions().Sized(900, 700), {320, 200}, 0.3},
                    TruncatedCase{"colour_same_size", test::JpegOptions().Sized(320, 240), {320, 240}, 0.2},
                    TruncatedCase{"colour_enlarged", test::JpegOptions().Sized(200, 150), {640, 480}, 0.25},
                    TruncatedCase{
                        "gray_shrunk", test::JpegOptions().Sized(800, 600).From(JCS_GRAYSCALE), {300, 170}, 0.4},
                    TruncatedCase{"cmyk_shrunk", test::JpegOptions().Sized(700, 500).From(JCS_CMYK), {250, 160}, 0.3},
                    TruncatedCase{"header_only_claim", test::JpegOptions().Sized(4000, 3000), {400, 300}, 0.01}),
    [](const auto& param) { return param.param.name; });

}  // namespace
