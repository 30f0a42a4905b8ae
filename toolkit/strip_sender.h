#pragma once
// Strips of rows sent into an X drawable from a thread of their own, over
// a second connection to the same display, while the decoder makes the
// next strips. Through one connection the decoder stops whenever the
// display has not yet read what it sent; this way it goes on decoding and
// the display reads on the other core.
//
// One owner, one rule: the thread starts with the sender and touches only
// the second connection, the rooms and the counters; the sender's owner
// (the GUI thread) makes no X request while it runs and joins it in Finish
// or the destructor. The connection is opened once, on the GUI thread, and
// kept for the process's life.

#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "toolkit/x_error_watch.h"
#include "toolkit/x_handles.h"

class StripSender {
 public:
  // For `drawable` (made on `display`, of `depth`, `width` pixels wide,
  // known to the display by now: after an XSync), in strips of at most
  // `stripRows` rows. Null when no second connection can be opened or no
  // thread started: the caller then sends the strips itself.
  static std::unique_ptr<StripSender> Start(Display* display, Drawable drawable, int width, int stripRows, int depth);
  // Stops the thread wherever it is: strips not yet sent are dropped.
  ~StripSender();
  StripSender(const StripSender&) = delete;
  StripSender& operator=(const StripSender&) = delete;

  // The room for the next strip, width * stripRows pixels; waits while
  // every room holds a strip not yet sent.
  std::uint32_t* NextRoom() noexcept;
  // Sends rows firstRow .. firstRow + rowCount - 1 of the drawable from the
  // room NextRoom gave last.
  void Send(int firstRow, int rowCount) noexcept;
  // Waits until the display has taken every strip sent: the code of the
  // first X error of the requests, 0 for none, kImageRefused when Xlib
  // refused a strip's description.
  int Finish();

  static constexpr int kImageRefused = -1;

 private:
  // One strip the decoder writes, one the thread sends, one between them.
  static constexpr int kRooms = 3;

  StripSender(Display* connection, Drawable drawable, int width, int stripRows, int depth);
  void Run() noexcept;
  std::uint32_t* Room(unsigned long strip) noexcept;
  // Ends the thread once it has sent what `sendAll` says: every strip, or
  // none more.
  void Stop(bool sendAll) noexcept;

  Display* connection_;
  Drawable drawable_;
  int width_;
  int stripRows_;
  int depth_;
  std::vector<std::uint32_t> rooms_;
  struct Rows {
    int first = 0;
    int count = 0;
  };
  Rows rows_[kRooms];

  std::mutex mutex_;
  std::condition_variable queued_;  // the thread waits for a strip
  std::condition_variable freed_;   // the decoder waits for a room
  unsigned long given_ = 0;         // strips handed over
  unsigned long sent_ = 0;          // strips the thread has sent
  bool ending_ = false;
  bool dropping_ = false;
  bool refused_ = false;

  // From the thread's start until Finish: the second connection's errors.
  std::optional<XErrorWatch> errors_;
  XGcPtr gc_;
  std::thread thread_;
};
