#pragma once
// Where a rendering's rows go as they are made. A decoder fills them top to
// bottom, each once: it asks for a row, writes it whole, and says it is
// finished before it asks for the next. The plain target is a bitmap in
// memory; another may send each row on once it is finished, so that the
// whole rendering never needs to be held here at once.

#include <cstddef>
#include <cstdint>

#include "imaging/bitmap.h"

namespace imaging {

class RowTarget {
 public:
  virtual ~RowTarget() = default;

  virtual Size Extent() const = 0;
  // Room for row y: width * 4 bytes in the bitmap's layout, to be written
  // whole. Valid until the row is finished.
  virtual std::uint8_t* Row(int y) = 0;
  // Row y holds its final pixels; what was written there may be gone
  // afterwards. Never throws or allocates: decoders call it between calls
  // into C libraries that longjmp.
  virtual void Finished(int y) noexcept = 0;
  // Told before the first row when the decoder keeps no second thread of
  // its own busy and the machine has another core: a target that sends its
  // rows on may then send them from a thread of its own while the decoder
  // makes the next ones. Ignored by default.
  virtual void OfferSecondCore() {}
};

// The rows of a bitmap that already has its size and pixels.
class BitmapRows final : public RowTarget {
 public:
  explicit BitmapRows(Bitmap& bitmap) : bitmap_(bitmap) {}

  Size Extent() const override { return {bitmap_.width, bitmap_.height}; }
  std::uint8_t* Row(int y) override {
    return reinterpret_cast<std::uint8_t*>(bitmap_.pixels.data() + static_cast<std::size_t>(y) * bitmap_.width);
  }
  void Finished(int) noexcept override {}

 private:
  Bitmap& bitmap_;
};

}  // namespace imaging
