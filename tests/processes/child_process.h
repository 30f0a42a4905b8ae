#pragma once
// A child process with an exact argument list and environment, its standard
// output and error captured in anonymous memory files (no pipes to drain, no
// reader threads), waited for with a deadline and ended when dropped.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ChildOptions {
  std::vector<std::string> argv = {};  // argv[0] is looked up in PATH of env
  std::vector<std::string> env = {};   // the complete environment, "NAME=value"
  // Starts a process group of its own, so that everything it starts in
  // turn (a bus daemon's activated services) ends with it.
  bool ownProcessGroup = false;
  // Runs as this user and group instead of root.
  std::optional<uid_t> uid = {};
  std::optional<gid_t> gid = {};
  // A descriptor the child keeps open under the same number (for
  // -displayfd and --print-address).
  int inheritFd = -1;
  // Tells the child that its standard error is the journal's stream, as a
  // service manager does (JOURNAL_STREAM with the capture's device:inode).
  bool stderrAsJournal = false;
  // Ends (SIGTERM) when the thread that started it ends, a crash of the
  // test included: for a server no test may leave behind.
  bool endsWithStarter = false;
};

class ChildProcess {
 public:
  explicit ChildProcess(ChildOptions options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& Name() const { return name_; }

  // The exit status once the process has ended within the deadline (128 +
  // the signal number when a signal ended it); nullopt while it runs on.
  std::optional<int> Wait(std::chrono::milliseconds deadline);
  bool Running();
  // SIGTERM, a short grace, then SIGKILL; reaps the process.
  void Stop();

  std::string Stdout() const;
  std::string Stderr() const;
  // "exit status N" / "still running", with the tail of standard error:
  // the context a failing assertion needs.
  std::string Describe();

 private:
  void Reap(int waitStatus);

  std::string name_;
  bool ownGroup_ = false;
  pid_t pid_ = -1;
  std::optional<int> status_;
  int stdout_ = -1;
  int stderr_ = -1;
};

// The environment variable NAME of this process, or fallback.
std::string EnvOr(const char* name, const std::string& fallback);

}  // namespace e2e
