/*
 * Sends datagrams to the socket named in the environment and reads the watchdog settings from
 * there. FromEnvironment decides whether there is a socket at all; the constructor then builds the
 * address once and opens an unconnected socket, and Send passes that address with each message.
 * The object owns its descriptor, which moves with it.
 */
#include "runtime/service_notify.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "runtime/retry_interrupted.h"

namespace {

// The value of NAME as a positive decimal number, or nullopt when unset.
std::optional<unsigned long long> PositiveNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  // strtoull reports overflow only through errno, so an older value must be cleared first.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // The first character is tested because strtoull accepts leading blanks and a sign, and would
  // turn "-1" into a huge number.
  if (errno != 0 || *end != '\0' || value == 0 || *text < '0' || *text > '9')
    throw std::runtime_error(std::string(name) + " is not a positive number: \"" + text + "\"");
  return value;
}

}  // namespace

std::optional<NotifySocket> NotifySocket::FromEnvironment() {
  const char* name = std::getenv("NOTIFY_SOCKET");
  if (name == nullptr || *name == '\0') return std::nullopt;
  return NotifySocket(name);
}

NotifySocket::NotifySocket(const std::string& name) {
  if (name[0] != '/' && name[0] != '@')
    throw std::runtime_error("NOTIFY_SOCKET is neither an absolute path nor an abstract name: \"" + name + "\"");
  // A name that fills sun_path is refused too, which leaves room for a path's closing zero byte;
  // address_ starts zeroed and supplies it.
  if (name.size() >= sizeof address_.sun_path) throw std::runtime_error("NOTIFY_SOCKET is too long: \"" + name + "\"");
  address_.sun_family = AF_UNIX;
  std::memcpy(address_.sun_path, name.data(), name.size());
  // An abstract name counts to its last byte; a path ends at its zero byte.
  if (name[0] == '@') address_.sun_path[0] = '\0';
  // "/run/n" counts 6 + 1 bytes after the offset, "@abc" counts 4. An extra byte would make an
  // abstract name a different one.
  addressLength_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '/' ? 1 : 0));
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket for NOTIFY_SOCKET");
}

NotifySocket::NotifySocket(NotifySocket&& other) noexcept
    : fd_(other.fd_), address_(other.address_), addressLength_(other.addressLength_) {
  // Marks the source as empty, so that its destructor does not close the descriptor now owned
  // here.
  other.fd_ = -1;
}

NotifySocket& NotifySocket::operator=(NotifySocket&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before it is overwritten; the self-assignment test keeps this
    // from closing the one to be kept.
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    address_ = other.address_;
    addressLength_ = other.addressLength_;
    other.fd_ = -1;
  }
  return *this;
}

NotifySocket::~NotifySocket() {
  if (fd_ >= 0) close(fd_);
}

void NotifySocket::Send(std::string_view message) const {
  const auto* to = reinterpret_cast<const sockaddr*>(&address_);
  const ssize_t sent = RetryInterrupted(
      [&] { return sendto(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL, to, addressLength_); });
  if (sent < 0) throw std::system_error(errno, std::generic_category(), "sending to NOTIFY_SOCKET");
}

std::optional<std::chrono::microseconds> WatchdogInterval() {
  const auto interval = PositiveNumber("WATCHDOG_USEC");
  if (!interval) return std::nullopt;
  // A watchdog meant for another process (our parent's, say) is not ours.
  const auto pid = PositiveNumber("WATCHDOG_PID");
  // The process number is read only when an interval is set, and a malformed one throws instead of
  // being ignored.
  if (pid && *pid != static_cast<unsigned long long>(getpid())) return std::nullopt;
  return std::chrono::microseconds(*interval);
}
