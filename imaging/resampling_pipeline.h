#pragma once
// Resampling beside the decoding. For a picture much larger than its
// rendering, reducing the rows costs a good part of what decoding them
// does; a second thread then resamples each row while the decoder makes the
// next, so the two share the machine's cores instead of taking turns. The
// rendering's rows still reach the target in order and only on the calling
// thread (the target may talk to the display), and they are the same, bit
// for bit, as resampling on the calling thread gives.
//
// For the decoder it stands where a RowResampler would: NextRow, write the
// row, RowDone; then Finish once the rows end.

#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/resampler.h"
#include "imaging/row_target.h"

namespace imaging {

class ResamplingPipeline {
 public:
  enum class Threads {
    kWhenWorthIt,  // a second thread for a large reduction, on a machine with more than one core
    kOne,          // always on the calling thread
    kTwo,          // always with a second thread (unless none can be started)
  };

  ResamplingPipeline(Size source, RowTarget& target, RowFormat format, Threads threads = Threads::kWhenWorthIt);
  // Stops the second thread, if any, wherever it is: after a failure the
  // rows not yet sent are dropped.
  ~ResamplingPipeline();
  ResamplingPipeline(const ResamplingPipeline&) = delete;
  ResamplingPipeline& operator=(const ResamplingPipeline&) = delete;

  bool Direct() const { return resampler_->Direct(); }
  bool Threaded() const { return worker_ != nullptr; }

  // As RowResampler's. None of them throws or allocates, so decoders may
  // call them between calls into C libraries that longjmp; with a second
  // thread each may wait for it, and each sends on the target rows it has
  // finished meanwhile.
  std::uint8_t* NextRow() noexcept;
  void RowDone() noexcept;
  void RemainingRowsLikeThis() noexcept;

  // The rows have ended: waits for the second thread and sends the target
  // rows still held. Returns the source rows taken, as RowsDone().
  int Finish() noexcept;

  // Whether kWhenWorthIt takes a second thread for these sizes.
  static bool WorthASecondThread(Size source, Size target);

 private:
  class Worker;

  std::unique_ptr<Worker> worker_;
  std::optional<RowResampler> resampler_;  // on the second thread, if there is one
};

}  // namespace imaging
