/*
 * Tests what NotifySocket sends and what interval WatchdogInterval reports, both steered by
 * environment variables. A ScopedVariable sets the variable before the call under test and
 * restores the earlier state when its scope ends, so one case does not leak into the next. A
 * Listener plays the receiving side: it has to be bound before anything is sent, and Receive then
 * returns one datagram to compare with the text given to Send.
 */
#include "runtime/service_notify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Sets or unsets a variable for one test and puts it back after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value unsets the variable while "" sets it to an empty text; the tests use both as
    // separate cases.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Holds no value when the variable was unset before, which tells the destructor to unset it
  // again instead of leaving it empty.
  std::optional<std::string> old_;
};

// A service manager's end of the socket: bound to a path, or to an
// abstract name when it starts with "@".
class Listener {
 public:
  explicit Listener(const std::string& name) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    // An abstract address has a zero byte in the place where the written name has its "@".
    if (name[0] == '@') address.sun_path[0] = '\0';
    // Counts just the bytes of the name. In an abstract address every byte within the length
    // belongs to the name, so passing the full struct size would bind a different name, padded
    // with zeros.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0)
      throw std::system_error(errno, std::generic_category(), "bind " + name);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // The next datagram, waiting at most a few seconds for it.
  std::string Receive() const {
    timeval timeout{.tv_sec = 5, .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // A timeout gives a text that no test sends, so the comparison fails readably instead of the
    // test hanging.
    return n < 0 ? "(nothing)" : std::string(buffer, static_cast<size_t>(n));
  }

 private:
  int fd_;
};

TEST(NotifySocketTest, SendsOneDatagramToAPathOrAnAbstractName) {
  const TempDir dir;
  const std::string abstract = "@vitrana-notify-test-" + std::to_string(::getpid());
  for (const std::string& name : {dir / "notify", abstract}) {
    SCOPED_TRACE(name);
    const Listener manager(name);
    const ScopedVariable socket("NOTIFY_SOCKET", name.c_str());
    const std::optional<NotifySocket> notify = NotifySocket::FromEnvironment();
    ASSERT_TRUE(notify.has_value());
    notify->Send("READY=1\nSTATUS=slide 1 on screen");
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=slide 1 on screen");
    notify->Send("WATCHDOG=1");
    EXPECT_EQ(manager.Receive(), "WATCHDOG=1");
  }
}

TEST(NotifySocketTest, WithoutAManagerThereIsNoSocket) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const ScopedVariable socket("NOTIFY_SOCKET", value);
    EXPECT_FALSE(NotifySocket::FromEnvironment().has_value());
  }
}

TEST(NotifySocketTest, AnUnusableNameOrAGoneListenerIsAnError) {
  {
    // This name starts with neither "/" nor "@", so it is neither an absolute path nor an abstract
    // name.
    const ScopedVariable socket("NOTIFY_SOCKET", "run/notify");
    EXPECT_THROW(NotifySocket::FromEnvironment(), std::runtime_error);
  }
  {
    // The slash plus as many letters as sun_path has bytes is one byte more than the field can
    // hold.
    const std::string tooLong = "/" + std::string(sizeof(sockaddr_un::sun_path), 'x');
    const ScopedVariable socket("NOTIFY_SOCKET", tooLong.c_str());
    EXPECT_THROW(NotifySocket::FromEnvironment(), std::runtime_error);
  }
  const TempDir dir;
  const std::string path = dir / "gone";
  const ScopedVariable socket("NOTIFY_SOCKET", path.c_str());
  // Nothing is bound at this path, yet making the object must still succeed; the error is expected
  // from Send.
  const std::optional<NotifySocket> notify = NotifySocket::FromEnvironment();
  ASSERT_TRUE(notify.has_value());
  EXPECT_THROW(notify->Send("READY=1"), std::system_error);
}

TEST(WatchdogIntervalTest, FollowsTheVariablesForThisProcessOnly) {
  const std::string self = std::to_string(::getpid());
  const std::string other = std::to_string(::getpid() + 1);
  struct Case {
    const char* usec;
    const char* pid;
    std::optional<std::chrono::microseconds> expected;
  };
  // The values are microseconds, so 20000000 is 20 s and 250000 is 250 ms. Without a pid the
  // interval applies, and with a pid it applies just when that is this process.
  const Case cases[] = {
      {nullptr, nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
      {"20000000", nullptr, 20s},
      {"250000", self.c_str(), 250ms},
      {"250000", other.c_str(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.usec ? c.usec : "(unset)") + " pid " + (c.pid ? c.pid : "(unset)"));
    const ScopedVariable usec("WATCHDOG_USEC", c.usec);
    const ScopedVariable pid("WATCHDOG_PID", c.pid);
    EXPECT_EQ(WatchdogInterval(), c.expected);
  }
}

TEST(WatchdogIntervalTest, AValueThatIsNoPositiveNumberIsAnError) {
  // The last value is too large for 64 bits; the others are zero, signed or have extra characters
  // around the digits.
  for (const char* usec : {"0", "-5", "+5", " 5", "5s", "99999999999999999999999"}) {
    SCOPED_TRACE(usec);
    const ScopedVariable variable("WATCHDOG_USEC", usec);
    const ScopedVariable pid("WATCHDOG_PID", nullptr);
    EXPECT_THROW(WatchdogInterval(), std::runtime_error);
  }
}

}  // namespace
