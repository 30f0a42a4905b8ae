#include "toolkit/strip_sender.h"

#include <cstddef>
#include <string>
#include <system_error>

#include "imaging/quiet_thread.h"
#include "toolkit/argb_upload.h"

namespace {

// The second connection to the display the program shows on, opened at
// the first need and kept: opening one costs a round trip and more. Null
// when it cannot be opened (then every strip goes through the first).
Display* SecondConnection(Display* display) {
  static Display* second = nullptr;
  static std::string openedFor;
  static bool tried = false;
  const std::string name = DisplayString(display);
  if (tried && openedFor == name) return second;
  if (second != nullptr) XCloseDisplay(second);
  second = XOpenDisplay(name.c_str());
  openedFor = name;
  tried = true;
  return second;
}

}  // namespace

std::unique_ptr<StripSender> StripSender::Start(Display* display, Drawable drawable, int width, int stripRows,
                                                int depth) {
  if (width <= 0 || stripRows <= 0) return nullptr;
  Display* connection = SecondConnection(display);
  if (connection == nullptr) return nullptr;
  std::unique_ptr<StripSender> sender(new StripSender(connection, drawable, width, stripRows, depth));
  if (!sender->gc_) return nullptr;
  try {
    sender->thread_ = imaging::StartQuietThread([sender = sender.get()] { sender->Run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return sender;
}

StripSender::StripSender(Display* connection, Drawable drawable, int width, int stripRows, int depth)
    : connection_(connection),
      drawable_(drawable),
      width_(width),
      stripRows_(stripRows),
      depth_(depth),
      rooms_(std::size_t{kRooms} * static_cast<std::size_t>(width) * static_cast<std::size_t>(stripRows)) {
  errors_.emplace(connection);
  gc_ = MakeGc(connection, drawable);
}

// After a failure the load's own error is the one reported: what the
// second connection says of the strips it still had is not.
StripSender::~StripSender() {
  if (thread_.joinable()) Stop(false);
  gc_.reset();
  errors_.reset();
}

std::uint32_t* StripSender::Room(unsigned long strip) noexcept {
  return rooms_.data() + static_cast<std::size_t>(strip % kRooms) * static_cast<std::size_t>(width_) *
                             static_cast<std::size_t>(stripRows_);
}

std::uint32_t* StripSender::NextRoom() noexcept {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return given_ - sent_ < kRooms; });
  return Room(given_);
}

void StripSender::Send(int firstRow, int rowCount) noexcept {
  {
    const std::lock_guard lock(mutex_);
    rows_[given_ % kRooms] = {firstRow, rowCount};
    ++given_;
  }
  queued_.notify_one();
}

void StripSender::Run() noexcept {
  for (;;) {
    unsigned long strip = 0;
    Rows rows;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return sent_ < given_ || ending_; });
      if (dropping_ || sent_ == given_) return;
      strip = sent_;
      rows = rows_[strip % kRooms];
    }
    // Xlib has sent the rows, or copied them into its buffer, when the
    // call returns: the room is free again.
    const bool put =
        PutArgbRows(connection_, drawable_, gc_.get(), Room(strip), width_, rows.first, rows.count, depth_);
    {
      const std::lock_guard lock(mutex_);
      refused_ = refused_ || !put;
      ++sent_;
    }
    freed_.notify_one();
  }
}

void StripSender::Stop(bool sendAll) noexcept {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    dropping_ = !sendAll;
  }
  queued_.notify_one();
  thread_.join();
}

int StripSender::Finish() {
  Stop(true);
  gc_.reset();
  const int code = errors_->End();  // the display has handled every strip
  errors_.reset();
  if (code != 0) return code;
  return refused_ ? kImageRefused : 0;
}
