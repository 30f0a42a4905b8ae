#pragma once
// The show's one-line status for its service manager, as a person reads it
// in the unit's status and the status tool parses it:
//   "slide N on screen"  or, before any slide is up, "no slide on screen";
// after a failure was reported, "; last error: MESSAGE" follows, MESSAGE
// being the first line of the failure's message.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The show's side: what it tells the manager.
class ServiceStatus {
 public:
  // The manager takes a status of at most a few KiB in all; a longer
  // message (a quoted 64 KiB first line) is cut here and ends with "…".
  static constexpr std::size_t kMaxMessageBytes = 1024;

  void SetSlideOnScreen(unsigned number) { slide_ = number; }
  void SetLastError(const std::string& message);
  std::string Text() const;

 private:
  std::optional<unsigned> slide_;
  std::optional<std::string> lastError_;
};

// The reader's side: the line as the manager keeps it.
struct StatusLine {
  std::string raw;
  bool recognised = false;        // the text has the show's form
  std::optional<unsigned> slide;  // the slide on screen; none: no slide
  std::optional<std::string> lastError;
};

StatusLine ParseStatusLine(std::string_view text);
