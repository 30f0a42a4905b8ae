/*
 * Binds a non-blocking Unix datagram socket and answers questions about the messages sent to it.
 * Nothing reads in the background: the queries go through Messages(), which drains the socket with
 * Receive() into messages_, and then scan the whole list from its start. A message therefore waits
 * in the kernel until some query runs, and asking twice never loses one.
 */
#include "notify_listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace e2e {

// A final newline adds no empty line: "A=1\nB=2\n" and "A=1\nB=2" both give two lines, and empty
// text gives none.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

NotifyListener::NotifyListener() {
  static std::atomic<int> serial{0};
  // The process id keeps test processes running side by side apart, and the serial keeps apart
  // several listeners within one process.
  address_ = "@vitrana-e2e-notify-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The "@" is only the printable form; the zero byte written over it is what makes the name
  // abstract. In such a name each byte within the length counts, so the length covers just these
  // characters, not all of sun_path.
  std::memcpy(address.sun_path, address_.data(), address_.size());
  address.sun_path[0] = '\0';
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address_.size());
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // Saved first because close() may change errno. The close is needed here, as no destructor
    // runs when a constructor throws.
    const int error = errno;
    close(fd_);
    throw std::runtime_error("bind " + address_ + ": " + std::strerror(error));
  }
}

NotifyListener::~NotifyListener() { close(fd_); }

void NotifyListener::Receive() {
  char buffer[8192];
  for (;;) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An empty queue is the normal way out of the loop.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      throw std::runtime_error(std::string("recv: ") + std::strerror(errno));
    }
    // One recv() takes one datagram, so message boundaries survive. The time is that of this read.
    messages_.push_back({std::string(buffer, static_cast<size_t>(n)), std::chrono::steady_clock::now()});
  }
}

const std::vector<NotifyMessage>& NotifyListener::Messages() {
  Receive();
  return messages_;
}

std::vector<std::string> NotifyListener::Values(const std::string& name) {
  std::vector<std::string> values;
  for (const NotifyMessage& message : Messages()) {
    for (const std::string& line : LinesOf(message.text)) {
      if (line.rfind(name + "=", 0) == 0) values.push_back(line.substr(name.size() + 1));
    }
  }
  return values;
}

int NotifyListener::Count(const std::string& line) {
  int count = 0;
  for (const NotifyMessage& message : Messages()) {
    for (const std::string& l : LinesOf(message.text)) count += l == line;
  }
  return count;
}

std::chrono::steady_clock::time_point NotifyListener::LastTime(const std::string& line) {
  std::chrono::steady_clock::time_point last{};
  for (const NotifyMessage& message : Messages()) {
    for (const std::string& l : LinesOf(message.text)) {
      if (l == line) last = message.received;
    }
  }
  return last;
}

std::vector<SlideStatus> NotifyListener::SlideStatuses() {
  static const std::regex status("STATUS=(?:slide ([1-9][0-9]*)|no slide) on screen(; last error: .*)?");
  std::vector<SlideStatus> statuses;
  for (const NotifyMessage& message : Messages()) {
    for (const std::string& line : LinesOf(message.text)) {
      if (!line.starts_with("STATUS=")) continue;
      std::smatch parts;
      // "STATUS=slide 12 on screen; last error: x" yields 12. "STATUS=no slide on screen" leaves
      // the first group unmatched and yields 0, while "slide 0" matches neither form and fails the
      // test.
      if (!std::regex_match(line, parts, status)) {
        ADD_FAILURE() << "a status line that names no slide: " << line;
        continue;
      }
      statuses.push_back({parts[1].matched ? std::stoi(parts[1]) : 0, message.received});
    }
  }
  return statuses;
}

bool NotifyListener::WaitForLine(const std::string& line, std::chrono::milliseconds deadline) {
  // Each poll drains the socket again through Count(), and a line that came before the call
  // satisfies the wait too.
  return WaitUntil([&] { return Count(line) > 0; }, deadline);
}

std::string NotifyListener::Describe() {
  std::string text = "notify messages:";
  for (const NotifyMessage& message : Messages()) {
    if (message.text != "WATCHDOG=1") text += "\n  " + message.text;
  }
  return text + "\n  (" + std::to_string(Count("WATCHDOG=1")) + " watchdog pings)";
}

}  // namespace e2e
