#pragma once
// A service manager's notification socket, of the test's own: a datagram
// socket the program is pointed at with NOTIFY_SOCKET. It keeps every
// message with the moment it came, so a test reads what the program told
// its supervisor and when.

#include <chrono>
#include <string>
#include <vector>

#include "wait.h"

namespace e2e {

struct NotifyMessage {
  std::string text;  // "NAME=value" lines
  std::chrono::steady_clock::time_point received;
};

// A status line as the show words it: "slide N on screen" (or "no slide on
// screen", slide 0), perhaps with the last error after it.
struct SlideStatus {
  int slide = 0;
  std::chrono::steady_clock::time_point received;
};

class NotifyListener {
 public:
  NotifyListener();  // binds a fresh abstract name
  ~NotifyListener();
  NotifyListener(const NotifyListener&) = delete;
  NotifyListener& operator=(const NotifyListener&) = delete;

  // The value for NOTIFY_SOCKET ("@..." for an abstract name).
  const std::string& Address() const { return address_; }

  // Every message so far, in order of arrival.
  const std::vector<NotifyMessage>& Messages();
  // The values of one kind of line ("STATUS"), in order of arrival.
  std::vector<std::string> Values(const std::string& name);
  // How many messages held this line ("READY=1").
  int Count(const std::string& line);
  // When the last message holding this line came; time_point{} for never.
  std::chrono::steady_clock::time_point LastTime(const std::string& line);
  // The slide each status line so far names, in order of arrival; a line
  // that names none fails the test.
  std::vector<SlideStatus> SlideStatuses();
  // Waits until a message holding this line has come.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds deadline = kPatience);

  // All messages, for assertion messages.
  std::string Describe();

 private:
  void Receive();

  std::string address_;
  int fd_ = -1;
  std::vector<NotifyMessage> messages_;
};

// The lines of one message.
std::vector<std::string> LinesOf(const std::string& text);

}  // namespace e2e
