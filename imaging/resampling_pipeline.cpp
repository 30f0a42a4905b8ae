#include "imaging/resampling_pipeline.h"

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/cores.h"
#include "imaging/pixel_layout.h"
#include "imaging/quiet_thread.h"

namespace imaging {
namespace {

// Below this many source pixels the whole reduction takes a few
// milliseconds, less than is worth a thread's start and the hand-overs.
constexpr long long kSmallestThreadedPicture = 4LL * 1024 * 1024;
// Source rows the decoder may be ahead of the resampler, and target rows the
// resampler may be ahead of the sending: enough to ride out the decoder
// giving its rows in bursts of a block row (16 rows), few enough that a
// very wide picture adds little memory.
constexpr int kSourceSlots = 24;
constexpr int kTargetSlots = 32;
// A waiting side is woken once this many rows are ready for it, not for
// each: a wake-up costs each thread a system call, which for rows that take
// microseconds would cost more than the rows.
constexpr int kWakeBatch = 8;

}  // namespace

// The rings between the two threads and the second thread itself. The
// decoder's thread fills source slots and sends finished target rows on;
// the second thread takes the source rows in order and writes target rows
// into their slots.
class ResamplingPipeline::Worker {
 public:
  Worker(Size source, RowTarget& target)
      : target_(target),
        handoff_(*this, target.Extent()),
        sourceRowBytes_(static_cast<std::size_t>(source.width) * kBytesPerPixel),
        targetRowBytes_(static_cast<std::size_t>(target.Extent().width) * kBytesPerPixel),
        sourceRows_(sourceRowBytes_ * kSourceSlots),
        targetRows_(targetRowBytes_ * kTargetSlots),
        discard_(targetRowBytes_) {}

  ~Worker() { Stop(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  RowTarget& Handoff() { return handoff_; }

  // Raises std::system_error when no thread can be started.
  void Start(RowResampler& resampler) {
    thread_ = StartQuietThread([this, &resampler] { Run(resampler); });
  }

  std::uint8_t* NextRow() noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (SendFinishedRows(lock)) continue;
      if (Pending() < kSourceSlots) return SourceSlot(produced_);
      WaitAsProducer(lock);
    }
  }

  void RowDone(bool lastOfAll) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    if (lastOfAll) repeatFrom_ = produced_;
    ++produced_;
    if (lastOfAll || Pending() >= kWakeBatch) WakeWorker();
    SendFinishedRows(lock);
  }

  void Finish() noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    inputEnded_ = true;
    for (;;) {
      if (SendFinishedRows(lock)) continue;
      if (workerDone_) break;
      WaitAsProducer(lock);
    }
    lock.unlock();
    if (thread_.joinable()) thread_.join();
  }

  void Stop() noexcept {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      WakeWorker();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  class HandoffRows final : public RowTarget {
   public:
    HandoffRows(Worker& worker, Size extent) : worker_(worker), extent_(extent) {}
    Size Extent() const override { return extent_; }
    std::uint8_t* Row(int y) override { return worker_.TargetRow(y); }
    void Finished(int y) noexcept override { worker_.TargetRowFinished(y); }

   private:
    Worker& worker_;
    Size extent_;
  };

  std::uint8_t* SourceSlot(long long row) {
    return sourceRows_.data() + static_cast<std::size_t>(row % kSourceSlots) * sourceRowBytes_;
  }
  std::uint8_t* TargetSlot(int row) {
    return targetRows_.data() + static_cast<std::size_t>(row % kTargetSlots) * targetRowBytes_;
  }

  long long Pending() const { return produced_ - consumed_; }

  // The second thread.
  void Run(RowResampler& resampler) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopping_) break;
      if (Pending() == 0) {
        if (inputEnded_) break;
        WaitAsWorker(lock);
        continue;
      }
      const long long row = consumed_;
      const bool toEnd = row == repeatFrom_;
      lock.unlock();
      if (toEnd) {
        resampler.TakeRowToEnd(SourceSlot(row));
      } else {
        resampler.TakeRow(SourceSlot(row));
      }
      lock.lock();
      ++consumed_;
      if (kSourceSlots - Pending() >= kWakeBatch) WakeProducer();
    }
    workerDone_ = true;
    WakeProducer();
  }

  // Room for target row y once the row kTargetSlots before it has been
  // sent. Once stopping, rows go nowhere.
  std::uint8_t* TargetRow(int y) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitsForRoom_ = true;
    while (!stopping_ && y >= targetSent_ + kTargetSlots) WaitAsWorker(lock);
    waitsForRoom_ = false;
    if (stopping_) return discard_.data();
    return TargetSlot(y);
  }

  void TargetRowFinished(int y) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    targetFinished_ = y + 1;
    if (targetFinished_ - targetSent_ >= kWakeBatch) WakeProducer();
  }

  // On the decoder's thread: copies the target rows the second thread has
  // finished to the target and lets it send them, without the lock, since
  // the second thread writes only other slots meanwhile. False when there
  // were none.
  bool SendFinishedRows(std::unique_lock<std::mutex>& lock) {
    if (targetFinished_ == targetSent_) return false;
    const int first = targetSent_, end = targetFinished_;
    lock.unlock();
    for (int y = first; y < end; ++y) {
      std::memcpy(target_.Row(y), TargetSlot(y), targetRowBytes_);
      target_.Finished(y);
    }
    lock.lock();
    targetSent_ = end;
    if (waitsForRoom_) WakeWorker();
    return true;
  }

  // Each side is woken only while it waits, and mostly once rows for it
  // have gathered (see kWakeBatch). Neither waits without first waking the
  // other, so the two can never both sleep: whatever one waits for, the
  // other then makes or sends.
  void WaitAsProducer(std::unique_lock<std::mutex>& lock) {
    WakeWorker();
    producerWaits_ = true;
    producerTurn_.wait(lock);
    producerWaits_ = false;
  }
  void WaitAsWorker(std::unique_lock<std::mutex>& lock) {
    WakeProducer();
    workerWaits_ = true;
    workerTurn_.wait(lock);
    workerWaits_ = false;
  }
  void WakeProducer() {
    if (producerWaits_) producerTurn_.notify_one();
  }
  void WakeWorker() {
    if (workerWaits_) workerTurn_.notify_one();
  }

  RowTarget& target_;
  HandoffRows handoff_;
  const std::size_t sourceRowBytes_;
  const std::size_t targetRowBytes_;
  std::vector<std::uint8_t> sourceRows_;
  std::vector<std::uint8_t> targetRows_;
  std::vector<std::uint8_t> discard_;

  std::mutex mutex_;
  std::condition_variable producerTurn_;
  std::condition_variable workerTurn_;
  bool producerWaits_ = false;
  bool workerWaits_ = false;
  bool waitsForRoom_ = false;  // the second thread waits for target slots
  long long produced_ = 0;     // source rows handed over
  long long consumed_ = 0;     // source rows resampled
  long long repeatFrom_ = -1;  // the source row that repeats to the end, once known
  bool inputEnded_ = false;
  bool stopping_ = false;
  bool workerDone_ = false;
  int targetFinished_ = 0;  // target rows the second thread has finished
  int targetSent_ = 0;      // of those, the rows sent on to the target

  std::thread thread_;  // last: joined before anything above goes
};

bool ResamplingPipeline::WorthASecondThread(Size source, Size target) {
  if (source == target || target.width <= 0 || target.height <= 0) return false;
  const long long sourcePixels = static_cast<long long>(source.width) * source.height;
  const long long targetPixels = static_cast<long long>(target.width) * target.height;
  return sourcePixels >= kSmallestThreadedPicture && sourcePixels >= 2 * targetPixels;
}

namespace {

bool UseSecondThread(ResamplingPipeline::Threads threads, Size source, Size target) {
  if (source == target || target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) {
    return false;  // nothing to resample
  }
  switch (threads) {
    case ResamplingPipeline::Threads::kOne:
      return false;
    case ResamplingPipeline::Threads::kTwo:
      return true;
    case ResamplingPipeline::Threads::kWhenWorthIt:
      break;
  }
  return ResamplingPipeline::WorthASecondThread(source, target) && MoreThanOneCore();
}

}  // namespace

ResamplingPipeline::ResamplingPipeline(Size source, RowTarget& target, RowFormat format, Threads threads) {
  if (UseSecondThread(threads, source, target.Extent())) {
    worker_ = std::make_unique<Worker>(source, target);
    resampler_.emplace(source, worker_->Handoff(), format);
    try {
      worker_->Start(*resampler_);
      return;
    } catch (const std::system_error&) {
      // No second thread to be had: the rows are resampled here, straight
      // into the target.
      resampler_.reset();
      worker_.reset();
    }
  }
  resampler_.emplace(source, target, format);
}

// The second thread uses the resampler: it stops before the resampler goes.
ResamplingPipeline::~ResamplingPipeline() {
  if (worker_) worker_->Stop();
}

std::uint8_t* ResamplingPipeline::NextRow() noexcept { return worker_ ? worker_->NextRow() : resampler_->NextRow(); }

void ResamplingPipeline::RowDone() noexcept {
  if (worker_) {
    worker_->RowDone(false);
  } else {
    resampler_->RowDone();
  }
}

void ResamplingPipeline::RemainingRowsLikeThis() noexcept {
  if (worker_) {
    worker_->RowDone(true);
  } else {
    resampler_->RemainingRowsLikeThis();
  }
}

int ResamplingPipeline::Finish() noexcept {
  if (worker_) worker_->Finish();
  return resampler_->RowsDone();
}

}  // namespace imaging
