/*
 * Starts an X server on a display number the server chooses, and learns that number through a
 * pipe. The constructor names the pipe's write end on the command line, starts the child, closes
 * its own copy of that end and then reads one line. A server that exits or stays silent for 20
 * seconds becomes an exception carrying the child's own description.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Reads the display number Xvfb writes to -displayfd, with a deadline.
std::string ReadDisplayNumber(int fd, ChildProcess& server) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (text.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The time left is worked out anew on each round, so several short reads share one limit. It
    // is checked before poll, which would take a negative timeout as a wait without end.
    if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("Xvfb reported no display: " + server.Describe());
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("Xvfb ended before reporting a display: " + server.Describe());
    text.append(buffer, static_cast<size_t>(n));
  }
  return ":" + text.substr(0, text.find('\n'));
}

// A pipe's two ends, closed when dropped.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() {
    if (pipe2(ends, O_CLOEXEC) < 0) throw std::runtime_error("pipe2 failed");
  }
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWriteEnd() {
    close(ends[1]);
    // Keeps the destructor from closing the same number twice, when it might already belong to
    // another descriptor.
    ends[1] = -1;
  }
};

}  // namespace

Xvfb::Xvfb(const XvfbOptions& options) {
  Pipe displayNumber;
  std::vector<std::string> argv = {"Xvfb",
                                   "-displayfd",
                                   std::to_string(displayNumber.ends[1]),
                                   "-screen",
                                   "0",
                                   std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                   "-dpi",
                                   std::to_string(options.dpi),
                                   "-nolisten",
                                   "tcp",
                                   "-noreset"};
  argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
  process_ = std::make_unique<ChildProcess>(ChildOptions{
      .argv = argv, .env = {"PATH=/usr/bin:/bin"}, .inheritFd = displayNumber.ends[1], .endsWithStarter = true});
  // Only Xvfb holds the write end now: its end makes the read fail at once.
  displayNumber.CloseWriteEnd();
  // Should this throw, process_ is already set and its destructor ends the server.
  name_ = ReadDisplayNumber(displayNumber.ends[0], *process_);
}

}  // namespace e2e
