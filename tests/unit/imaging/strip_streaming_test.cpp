// A file's rendering streamed through a strip target: the rows that arrive,
// strip by strip, are exactly the bitmap a plain load keeps, and a load that
// fails at any point leaves the picture and its streamed rendering as they
// were, with the new target dropped.

#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>

#include "imaging/cores.h"
#include "imaging/picture.h"
#include "imaging/strip_target.h"
#include "runtime/exceptions.h"
#include "test_pictures.h"

namespace {

using test::Bytes;

// What the fake targets saw, kept beyond their own lifetime.
struct Log {
  int live = 0;
  int rowsSent = 0;
  bool outOfOrder = false;
  bool failArrival = false;
  int secondCoreOffers = 0;
};

// Strips of 5 rows, a count that divides none of the heights below, so the
// last strip is a short one.
class FakeStrips final : public imaging::StripTarget {
 public:
  FakeStrips(imaging::Size extent, Log& log) : StripTarget(extent, 5), log_(log) {
    ++log_.live;
    arrived_.width = extent.width;
    arrived_.height = extent.height;
    arrived_.pixels.assign(static_cast<std::size_t>(extent.width) * extent.height, 0xDEADBEEF);
  }
  ~FakeStrips() override { --log_.live; }

  void OfferSecondCore() override { ++log_.secondCoreOffers; }

  void ConfirmArrival() override {
    if (log_.failArrival) throw EOutOfResources("The display could not take the picture: test");
  }
  const imaging::Bitmap& Arrived() const { return arrived_; }

 private:
  void Send(int firstRow, int rowCount, const std::uint32_t* pixels) noexcept override {
    if (firstRow != nextRow_ || rowCount < 1 || rowCount > 5) log_.outOfOrder = true;
    std::copy(pixels, pixels + static_cast<std::size_t>(rowCount) * arrived_.width,
              arrived_.pixels.begin() + static_cast<long>(firstRow) * arrived_.width);
    nextRow_ = firstRow + rowCount;
    log_.rowsSent += rowCount;
  }

  Log& log_;
  imaging::Bitmap arrived_;
  int nextRow_ = 0;
};

void StreamInto(TPicture& picture, Log& log) {
  picture.StreamFilesTo([&log](imaging::Size drawn, bool) { return std::make_unique<FakeStrips>(drawn, log); });
}

const imaging::Bitmap& Arrived(const TPicture& picture) {
  return dynamic_cast<const FakeStrips&>(*picture.Streamed()).Arrived();
}

Bytes Stripes(int width, int height) {
  return test::EncodeJpeg(test::JpegOptions().Sized(width, height), [](int x, int y, unsigned char* rgb) {
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<unsigned char>((x * 7 + y * 3 + c * 50) % 256);
  });
}

Bytes Cut(Bytes bytes, double kept) {
  const std::size_t scan = test::ScanDataOffset(bytes);
  bytes.resize(scan + static_cast<std::size_t>(static_cast<double>(bytes.size() - scan) * kept));
  return bytes;
}

// Noise with alpha: large enough that libpng writes it in several chunks.
Bytes NoisyPng(int size) {
  std::vector<Bytes> rows(static_cast<std::size_t>(size), Bytes(static_cast<std::size_t>(size) * 4));
  unsigned seed = 12345;
  for (Bytes& row : rows) {
    for (unsigned char& sample : row) sample = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 16);
  }
  return test::EncodePng(test::PngOptions(size, size, PNG_COLOR_TYPE_RGBA, 8), rows);
}

struct StreamCase {
  std::string name;
  std::string file;
  Bytes bytes;
  imaging::Size box;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class StripStreaming : public testing::TestWithParam<StreamCase> {};

TEST_P(StripStreaming, RowsThatArriveAreThePlainLoadsBitmap) {
  const StreamCase& c = GetParam();
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write(c.file, c.bytes);
  Log log;  // before the pictures: their targets count themselves out in it
  TPicture plain, streamed;
  plain.SetDrawBox(c.box, {.stretch = true});
  streamed.SetDrawBox(c.box, {.stretch = true});
  StreamInto(streamed, log);

  plain.LoadFromFile(path);
  streamed.LoadFromFile(path);

  ASSERT_NE(streamed.Streamed(), nullptr);
  EXPECT_FALSE(log.outOfOrder);
  EXPECT_EQ(log.rowsSent, c.box.height);
  EXPECT_EQ(Arrived(streamed).pixels, plain.Rendering(c.box.width, c.box.height).pixels);
  EXPECT_TRUE(streamed.Rendering(c.box.width, c.box.height).Empty());  // nothing kept here
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, StripStreaming,
    testing::Values(StreamCase{"jpeg_shrunk", "a.jpg", Stripes(300, 200), {97, 61}},
                    StreamCase{"jpeg_at_its_size", "a.jpg", Stripes(97, 61), {97, 61}},
                    StreamCase{"jpeg_enlarged", "a.jpg", Stripes(40, 30), {97, 61}},
                    // The decoder's filler after the cut is made once and repeated.
                    StreamCase{"cut_jpeg_at_its_size", "a.jpg", Cut(Stripes(320, 240), 0.2), {320, 240}},
                    StreamCase{"cut_jpeg_shrunk", "a.jpg", Cut(Stripes(900, 700), 0.3), {97, 61}},
                    StreamCase{"cut_jpeg_enlarged", "a.jpg", Cut(Stripes(200, 150), 0.25), {641, 479}},
                    StreamCase{"png_with_alpha", "a.png", NoisyPng(61), {97, 43}}),
    [](const auto& param) { return param.param.name; });

// A failed load: the same exception and message as without streaming, no
// change, the new target dropped, the old streamed rendering untouched.
struct FailureCase {
  std::string name;
  std::string file;
  Bytes bytes;
  bool failArrival;
  bool rowsSentBeforeFailing;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class StripStreamingFailure : public testing::TestWithParam<FailureCase> {};

// Bytes of a noisy PNG changed three quarters in: a checksum fails while
// its rows are being read.
Bytes DamagedPng() {
  Bytes bytes = NoisyPng(128);
  bytes[bytes.size() * 3 / 4] ^= 0x55;
  return bytes;
}

TEST_P(StripStreamingFailure, LeavesThePictureAsItWas) {
  const FailureCase& c = GetParam();
  test::ScratchDirectory scratch;
  const std::string before = scratch.Write("before.jpg", Stripes(50, 40));
  const std::string path = scratch.Write(c.file, c.bytes);
  const imaging::Size box{128, 128};
  Log log;
  TPicture picture;
  picture.SetDrawBox(box, {.stretch = true});
  StreamInto(picture, log);
  picture.LoadFromFile(before);
  const imaging::StripTarget* shown = picture.Streamed();
  const std::vector<std::uint32_t> shownPixels = Arrived(picture).pixels;
  int changes = 0;
  picture.OnChange = [&changes] { ++changes; };

  std::string expected = "EOutOfResources: The display could not take the picture: test";
  if (!c.failArrival) {
    TPicture plain;
    plain.SetDrawBox(box, {.stretch = true});
    try {
      plain.LoadFromFile(path);
    } catch (const Exception& e) {
      expected = std::string(e.ClassName()) + ": " + e.Message();
    }
  }
  log.failArrival = c.failArrival;
  log.rowsSent = 0;
  std::string raised = "no error";
  try {
    picture.LoadFromFile(path);
  } catch (const Exception& e) {
    raised = std::string(e.ClassName()) + ": " + e.Message();
  }

  EXPECT_EQ(raised, expected);
  EXPECT_EQ(log.rowsSent > 0, c.rowsSentBeforeFailing);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(log.live, 1);  // the new target is gone, the shown one kept
  EXPECT_EQ(picture.Streamed(), shown);
  EXPECT_EQ(picture.Width(), 50);
  EXPECT_EQ(Arrived(picture).pixels, shownPixels);
}

INSTANTIATE_TEST_SUITE_P(Failures, StripStreamingFailure,
                         testing::Values(FailureCase{"decoder_fails_before_any_row", "a.jpg",
                                                     test::BadProgressionJpeg(), false, false},
                                         FailureCase{"decoder_fails_midway", "a.png", DamagedPng(), false, true},
                                         FailureCase{"rows_did_not_arrive", "a.jpg", Stripes(64, 64), true, true}),
                         [](const auto& param) { return param.param.name; });

// The decoder offers its target the second core only where its own second
// thread, the resampler's, does not take it, and only on a machine that has
// one; a PNG is never offered it.
TEST(StripStreamingSecondCore, OfferedWhereTheDecoderLeavesItFree) {
  if (!imaging::MoreThanOneCore()) GTEST_SKIP() << "one core only";
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
    imaging::Size box;
    int offers;
  };
  const Case cases[] = {
      {"jpeg_at_its_size", "a.jpg", Stripes(97, 61), {97, 61}, 1},
      {"jpeg_shrunk_by_the_calling_thread", "a.jpg", Stripes(300, 200), {97, 61}, 1},
      {"jpeg_of_4_M_pixels_shrunk_on_the_resampling_thread", "a.jpg", Stripes(2400, 1800), {640, 480}, 0},
      {"png", "a.png", NoisyPng(61), {61, 61}, 0},
  };
  test::ScratchDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    TPicture picture;
    picture.SetDrawBox(c.box, {.stretch = true});
    StreamInto(picture, log);
    picture.LoadFromFile(scratch.Write(c.file, c.bytes));
    EXPECT_EQ(log.secondCoreOffers, c.offers);
  }
}

// A load without a target (an empty file) or from stored data lets the
// streamed rendering go: the picture shows only what it last loaded.
TEST(StripStreamingRelease, LaterBitmapLoadDropsTheStreamedRendering) {
  test::ScratchDirectory scratch;
  Log log;
  TPicture picture;
  picture.SetDrawBox({20, 10}, {.stretch = true});
  StreamInto(picture, log);
  picture.LoadFromFile(scratch.Write("a.jpg", Stripes(40, 20)));
  ASSERT_EQ(log.live, 1);
  picture.LoadFromData("TJPEGImage", Stripes(8, 8));
  EXPECT_EQ(log.live, 0);
  EXPECT_EQ(picture.Streamed(), nullptr);
  EXPECT_EQ(picture.Rendering(20, 10).width, 20);
}

}  // namespace
