#pragma once
// Resampling a picture to another size while its rows arrive one by one, so
// that only the target and a few rows of the source are ever held. Each axis
// on its own: area averaging when it shrinks, bilinear when it grows, a plain
// copy when it keeps its size. Integer weights; the result matches scaling
// the whole picture at once to within one level.

#include "toolkit/imaging/bitmap.h"

#include <cstdint>
#include <vector>

namespace imaging {

// Weights of the source pixels that make one target pixel along one axis.
struct FilterTaps {
  std::vector<int> first;     // first source index, per target index
  std::vector<int> offset;    // index of its first weight in `weights`, per target index, plus the end
  std::vector<std::uint16_t> weights;  // sum to kOne per target index

  static constexpr int kShift = 14;
  static constexpr int kOne = 1 << kShift;

  static FilterTaps Make(int sourceLength, int targetLength);
  int Count(int target) const { return offset[target + 1] - offset[target]; }
  int Last(int target) const { return first[target] + Count(target) - 1; }
};

// Takes source rows of 4 bytes per pixel in the bitmap's byte layout,
// top to bottom, and fills the target bitmap. Each byte lane is resampled on
// its own, so premultiplied colour stays premultiplied.
class RowResampler {
 public:
  // The target must already have its size and pixels allocated.
  RowResampler(Size source, Bitmap& target);

  // Where the caller writes the next source row: straight into the target
  // when nothing is to be resampled, else a scratch row.
  std::uint8_t* NextRow();
  // The row last given by NextRow is complete. Never throws or allocates,
  // so decoders may call it between calls into C libraries that longjmp.
  void RowDone();

  int RowsDone() const { return sourceRow_; }

 private:
  void Accumulate(const std::uint8_t* row);
  void FinishTargetRow(int target);

  Size source_;
  Bitmap& target_;
  bool direct_;
  FilterTaps columns_;
  FilterTaps rows_;
  int sourceRow_ = 0;
  int firstOpenRow_ = 0;  // first target row not yet finished
  int slots_ = 1;         // target rows that can be open at once
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint32_t> sums_;    // slots_ rows of source width * 4
  std::vector<std::uint16_t> column_;  // one accumulated row, reduced to 16 bits
};

// The whole bitmap at another size, by the same rules.
Bitmap Resample(const Bitmap& source, Size size);

}  // namespace imaging
