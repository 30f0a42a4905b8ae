#pragma once
// A row target that holds only a strip of rows. Once the last row of a
// strip is finished the strip is sent on (Send) and its room takes the next
// one, so a rendering of any height costs here only a strip.

#include <cstdint>
#include <vector>

#include "imaging/row_target.h"

namespace imaging {

class StripTarget : public RowTarget {
 public:
  // `stripRows`: the rows held at once (at least 1).
  StripTarget(Size extent, int stripRows);

  Size Extent() const override { return extent_; }
  std::uint8_t* Row(int y) override;
  void Finished(int y) noexcept override;

  // Every row has been finished and sent.
  bool Complete() const { return sentRows_ == extent_.height; }
  // Called once the rendering is complete, before it is used: raises when
  // the rows did not all arrive where they were sent. Nothing to check by
  // default.
  virtual void ConfirmArrival() {}

 protected:
  // Rows firstRow .. firstRow + rowCount - 1, width * rowCount pixels in the
  // bitmap's layout. Called while a decoder runs, so it never throws: a
  // failure is kept and raised by ConfirmArrival.
  virtual void Send(int firstRow, int rowCount, const std::uint32_t* pixels) noexcept = 0;
  // Puts the next strip's rows at `room` (width * stripRows pixels) instead
  // of the target's own: a target that sends a strip on while the next one
  // is made gives each strip a room nothing still reads. The own room is
  // let go once not used.
  void PlaceStripsAt(std::uint32_t* room);
  int StripRows() const { return stripRows_; }

 private:
  Size extent_;
  int stripRows_;
  int stripStart_ = 0;  // the first row the strip holds
  int sentRows_ = 0;
  std::vector<std::uint32_t> strip_;
  std::uint32_t* room_;  // where the strip's rows are: strip_ unless placed
};

}  // namespace imaging
