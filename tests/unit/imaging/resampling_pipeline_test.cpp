// Resampling on a second thread against resampling on the calling thread:
// the same rows, bit for bit, delivered in order and only on the calling
// thread; and a pipeline dropped halfway stops cleanly.

#include "imaging/resampling_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "imaging/jpeg_decoder.h"
#include "test_pictures.h"

namespace {

using imaging::ResamplingPipeline;
using imaging::RowFormat;
using imaging::Size;

// A bitmap target that also records which rows were finished, in what
// order, and on which thread.
class RecordingRows final : public imaging::RowTarget {
 public:
  explicit RecordingRows(Size extent)
      : bitmap_{extent.width, extent.height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(extent.width) * extent.height, 0xDEADBEEF)},
        rows_(bitmap_) {}

  Size Extent() const override { return rows_.Extent(); }
  std::uint8_t* Row(int y) override { return rows_.Row(y); }
  void Finished(int y) noexcept override {
    finished.push_back(y);
    if (std::this_thread::get_id() != owner_) onOtherThread = true;
  }

  const imaging::Bitmap& Bitmap() const { return bitmap_; }
  std::vector<int> finished;
  bool onOtherThread = false;

 private:
  imaging::Bitmap bitmap_;
  imaging::BitmapRows rows_;
  std::thread::id owner_ = std::this_thread::get_id();
};

struct Case {
  const char* name;
  Size source;
  Size target;
  int repeatFrom;  // the source row from which every row is the same; -1: none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Feeds the same pseudo-random rows through a pipeline.
void Feed(ResamplingPipeline& pipeline, const Case& c) {
  std::mt19937 random(7);
  const std::size_t bytes = static_cast<std::size_t>(c.source.width) * 3;
  for (int y = 0; y < c.source.height; ++y) {
    std::uint8_t* row = pipeline.NextRow();
    if (c.repeatFrom < 0 || y <= c.repeatFrom) {
      for (std::size_t k = 0; k < bytes; ++k) row[k] = static_cast<std::uint8_t>(random());
    }
    if (y == c.repeatFrom) {
      pipeline.RemainingRowsLikeThis();
      break;
    }
    pipeline.RowDone();
  }
  EXPECT_EQ(pipeline.Finish(), c.source.height);
}

class PipelineMatchesOneThread : public testing::TestWithParam<Case> {};

TEST_P(PipelineMatchesOneThread, SameRowsInOrderOnTheCallingThread) {
  const Case c = GetParam();
  RecordingRows plain(c.target), piped(c.target);
  {
    ResamplingPipeline one(c.source, plain, RowFormat::kRgb, ResamplingPipeline::Threads::kOne);
    ASSERT_FALSE(one.Threaded());
    Feed(one, c);
  }
  {
    ResamplingPipeline two(c.source, piped, RowFormat::kRgb, ResamplingPipeline::Threads::kTwo);
    ASSERT_TRUE(two.Threaded());
    Feed(two, c);
  }
  EXPECT_EQ(piped.Bitmap().pixels, plain.Bitmap().pixels);
  std::vector<int> inOrder(static_cast<std::size_t>(c.target.height));
  for (int y = 0; y < c.target.height; ++y) inOrder[static_cast<std::size_t>(y)] = y;
  EXPECT_EQ(piped.finished, inOrder);
  EXPECT_FALSE(piped.onOtherThread);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipelineMatchesOneThread,
                         testing::Values(
                             // Wide rows, many source rows to a target row.
                             Case{"Shrink", {3001, 701}, {97, 53}, -1},
                             // Each source row makes dozens of target rows: the second thread
                             // runs out of target room while the decoder waits for source room.
                             Case{"GrowTall", {40, 6}, {60, 900}, -1},
                             Case{"ShrinkWideGrowTall", {900, 20}, {30, 300}, -1},
                             // The rows from a premature end on, made once.
                             Case{"RepeatHalfway", {640, 480}, {64, 100}, 200},
                             Case{"RepeatFromTheFirstRow", {640, 480}, {64, 100}, 0}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(PipelineStop, DroppedHalfwayStopsTheSecondThreadAndSendsOnlyWholeRowsInOrder) {
  // Growing: the second thread is held up waiting for target room when the
  // decoder gives up.
  const Case c{"", {40, 8}, {60, 2000}, -1};
  RecordingRows target(c.target);
  {
    ResamplingPipeline pipeline(c.source, target, RowFormat::kRgb, ResamplingPipeline::Threads::kTwo);
    ASSERT_TRUE(pipeline.Threaded());
    for (int y = 0; y < 5; ++y) {
      std::memset(pipeline.NextRow(), 0x40 + y, static_cast<std::size_t>(c.source.width) * 3);
      pipeline.RowDone();
    }
  }
  ASSERT_LT(target.finished.size(), static_cast<std::size_t>(c.target.height));
  for (std::size_t i = 0; i < target.finished.size(); ++i) EXPECT_EQ(target.finished[i], static_cast<int>(i));
  EXPECT_FALSE(target.onOtherThread);
}

TEST(PipelineInDecoder, LargeJpegGivesTheSameRenderingAsResamplingItWhole) {
  // Large enough that the decoder takes the second thread.
  const Size source{2600, 1700}, drawn{301, 187};
  ASSERT_TRUE(ResamplingPipeline::WorthASecondThread(source, drawn));
  const test::Bytes jpeg =
      test::EncodeJpeg(test::JpegOptions().Sized(source.width, source.height), [](int x, int y, unsigned char* s) {
        s[0] = static_cast<unsigned char>(x * 7 + y);
        s[1] = static_cast<unsigned char>((x ^ y) * 3);
        s[2] = static_cast<unsigned char>(y * 5 - x);
      });
  const auto whole = imaging::DecodeJpeg(jpeg, [](int w, int h) { return Size{w, h}; });
  const imaging::Bitmap expected = imaging::Resample(whole.bitmap, drawn);
  const auto reduced = imaging::DecodeJpeg(jpeg, [&](int, int) { return drawn; });
  ASSERT_EQ(reduced.bitmap.width, drawn.width);
  EXPECT_EQ(test::MaxDifference(reduced.bitmap, expected), 0);
}

}  // namespace
