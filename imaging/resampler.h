#pragma once
// Resampling a picture to another size while its rows arrive one by one, so
// that only the target and a few rows of the source are ever held. Each axis
// on its own: area averaging when it shrinks, bilinear when it grows, a plain
// copy when it keeps its size. Integer weights; the result matches scaling
// the whole picture at once to within one level.

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/row_target.h"

namespace imaging {

// Weights of the source pixels that make one target pixel along one axis.
struct FilterTaps {
  std::vector<int> first;              // first source index, per target index
  std::vector<int> offset;             // index of its first weight in `weights`, per target index, plus the end
  std::vector<std::uint16_t> weights;  // sum to kOne per target index

  static constexpr int kShift = 14;
  static constexpr int kOne = 1 << kShift;

  static FilterTaps Make(int sourceLength, int targetLength);
  int Count(int target) const { return offset[target + 1] - offset[target]; }
  int Last(int target) const { return first[target] + Count(target) - 1; }
};

// How the caller's source rows hold their pixels.
enum class RowFormat {
  kBitmap,  // 4 bytes in the bitmap's layout, premultiplied
  kRgb,     // 3 bytes red, green, blue; opaque
};

// Takes source rows top to bottom and fills the target's rows, each in
// turn. Each channel is resampled on its own, so premultiplied colour stays
// premultiplied.
class RowResampler {
 public:
  // Rows come in `format`, except that they must be in the bitmap's layout
  // when Direct() (nothing to resample): then they are written in place.
  RowResampler(Size source, RowTarget& target, RowFormat format);

  bool Direct() const { return direct_; }

  // Where the caller writes the next source row: straight into the target
  // when nothing is to be resampled, else a scratch row. Either has room
  // for 4 bytes a pixel.
  std::uint8_t* NextRow();
  // The row last given by NextRow is complete. Never throws or allocates,
  // so decoders may call it between calls into C libraries that longjmp.
  void RowDone();

  // The row last given by NextRow is complete, and so is every source row
  // after it, each the same as this one. Rows wholly in that run are made
  // once, so a tall picture of one repeated row costs no more than a few
  // rows. Never throws or allocates.
  void RemainingRowsLikeThis();

  int RowsDone() const { return sourceRow_; }

  // The same two steps for a source row held elsewhere, in the rows'
  // format (not when Direct()). For a caller that fills rows of its own,
  // such as a thread that resamples beside the decoder.
  void TakeRow(const std::uint8_t* row) noexcept;
  void TakeRowToEnd(const std::uint8_t* row) noexcept;

 private:
  std::size_t RowLength() const;
  void Accumulate(const std::uint8_t* row);
  void FilterRow(int target);
  void FinishTargetRow(int target);
  void FinishRepeatedRow(int target);
  void RepeatRow(int target);

  Size source_;
  RowTarget& target_;
  Size extent_;  // the target's
  bool direct_;
  int channels_;
  FilterTaps columns_;
  FilterTaps rows_;
  int sourceRow_ = 0;
  int firstOpenRow_ = 0;  // first target row not yet finished
  int slots_ = 1;         // target rows that can be open at once
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint32_t> sums_;    // slots_ rows of source width * channels
  std::vector<std::uint16_t> column_;  // one accumulated row, reduced to 16 bits
  // A finished target row kept for the rows like it: the target may have
  // sent its own copy on already.
  std::vector<std::uint8_t> repeated_;
};

// The whole bitmap at another size, by the same rules.
Bitmap Resample(const Bitmap& source, Size size);

}  // namespace imaging
