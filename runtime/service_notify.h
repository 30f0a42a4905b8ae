#pragma once
// The service manager's notification socket: a program that runs as a
// notify service tells its supervisor that it is ready, how it is doing,
// and that it is still alive. The protocol is the documented one: one
// datagram of "NAME=value" lines to the unix socket named by NOTIFY_SOCKET
// (a path, or an abstract name written with a leading "@").

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class NotifySocket {
 public:
  // The socket NOTIFY_SOCKET names; nullopt when it is unset or empty (not
  // run by a service manager that listens). Raises std::runtime_error when
  // it names no socket this protocol can reach.
  static std::optional<NotifySocket> FromEnvironment();

  NotifySocket(NotifySocket&& other) noexcept;
  NotifySocket& operator=(NotifySocket&& other) noexcept;
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;
  ~NotifySocket();

  // Sends one message; never waits: a supervisor that does not take it at
  // once (its queue full) gets an error, not a frozen screen. Raises
  // std::system_error when the datagram is not sent.
  void Send(std::string_view message) const;

 private:
  explicit NotifySocket(const std::string& name);

  int fd_ = -1;
  sockaddr_un address_{};
  socklen_t addressLength_ = 0;
};

// The watchdog interval the service manager asks this process for
// (WATCHDOG_USEC, when WATCHDOG_PID is unset or names this process);
// nullopt when there is none. Raises std::runtime_error on a value that is
// not a positive number.
std::optional<std::chrono::microseconds> WatchdogInterval();
