/*
 * Runs a program with its output captured in memory files, waits for it, stops it and reports on
 * it. The constructor forks, StartChild prepares the child and calls exec, and a close-on-exec
 * pipe tells the parent whether that worked. Wait and Stop record the end in status_ through Reap;
 * once it is set they leave the process id alone, since the system may have given it to another
 * process.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

int MemoryFile(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
  return fd;
}

// Reads with an offset of its own because the child's standard streams share the file position of
// this descriptor: moving it would change where a running child writes next.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

// The pointers lead into the caller's strings, which must stay unchanged until exec. The closing
// null is the end mark exec needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child side of the fork: only async-signal-safe calls until exec.
[[noreturn]] void StartChild(const ChildOptions& options, char* const* argv, char* const* env, int out, int err,
                             int errorPipe, pid_t starter) {
  // Sends errno to the waiting constructor. It is saved first because write may change it.
  auto fail = [&] {
    const int e = errno;
    (void)!write(errorPipe, &e, sizeof e);
    _exit(127);
  };
  const int devNull = open("/dev/null", O_RDONLY);
  if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) fail();
  // The flag is cleared in the child only, so the parent's descriptor stays close-on-exec for
  // other children.
  if (options.inheritFd >= 0) {
    const int flags = fcntl(options.inheritFd, F_GETFD);
    if (flags < 0 || fcntl(options.inheritFd, F_SETFD, flags & ~FD_CLOEXEC) < 0) fail();
  }
  if (options.ownProcessGroup && setpgid(0, 0) < 0) fail();
  // Groups go before the user: after setuid the process may no longer have the right to change
  // them.
  if (options.gid && (setgroups(0, nullptr) < 0 || setgid(*options.gid) < 0)) fail();
  if (options.uid && setuid(*options.uid) < 0) fail();
  // After the change of user, which would clear it.
  if (options.endsWithStarter && (prctl(PR_SET_PDEATHSIG, SIGTERM) < 0 || getppid() != starter)) fail();
  // A signal mask survives exec, so a SIGTERM blocked in the parent would otherwise stay blocked
  // in the program and hold up Stop.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvpe(argv[0], argv, env);
  fail();
  _exit(127);  // not reached: fail() ends the child
}

}  // namespace

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

ChildProcess::ChildProcess(ChildOptions options)
    : name_(options.argv.empty() ? "" : options.argv[0]), ownGroup_(options.ownProcessGroup) {
  if (options.argv.empty()) throw std::invalid_argument("ChildProcess: no command");
  stdout_ = MemoryFile("stdout");
  stderr_ = MemoryFile("stderr");
  if (options.stderrAsJournal) {
    struct stat status {};
    if (fstat(stderr_, &status) < 0) throw std::runtime_error("fstat of the standard error capture failed");
    // Device and inode number let a program recognise its standard error as the journal's stream.
    // This must come before Pointers, since adding a string can move the others.
    options.env.push_back("JOURNAL_STREAM=" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino));
  }
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) < 0) throw std::runtime_error("pipe2 failed");
  std::vector<char*> argv = Pointers(options.argv);
  std::vector<char*> env = Pointers(options.env);
  // Taken before the fork for the child to compare with getppid(): if the starter died before the
  // death signal was set up, that signal would never come.
  const pid_t starter = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) StartChild(options, argv.data(), env.data(), stdout_, stderr_, errorPipe[1], starter);
  // While the parent holds its own write end, the read below could never see the end of the pipe.
  // A successful exec closes the child's end and the read gives 0 bytes; a failure delivers one
  // whole int.
  close(errorPipe[1]);
  int childErrno = 0;
  const ssize_t n = read(errorPipe[0], &childErrno, sizeof childErrno);
  close(errorPipe[0]);
  if (n == static_cast<ssize_t>(sizeof childErrno)) {
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
    pid_ = -1;
    throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(childErrno));
  }
}

ChildProcess::~ChildProcess() {
  Stop();
  if (stdout_ >= 0) close(stdout_);
  if (stderr_ >= 0) close(stderr_);
}

// A death by signal is reported as shells do: SIGTERM, 15, gives 143.
void ChildProcess::Reap(int waitStatus) {
  if (WIFEXITED(waitStatus))
    status_ = WEXITSTATUS(waitStatus);
  else if (WIFSIGNALED(waitStatus))
    status_ = 128 + WTERMSIG(waitStatus);
}

// Polls before it looks at the clock, so a deadline of 0 ms still makes one check. An empty result
// means the process is still running.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds deadline) {
  if (status_ || pid_ < 0) return status_;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    int waitStatus = 0;
    const pid_t r = waitpid(pid_, &waitStatus, WNOHANG);
    if (r == pid_) {
      Reap(waitStatus);
      return status_;
    }
    if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed for " + name_);
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
}

bool ChildProcess::Running() { return pid_ >= 0 && !Wait(0ms).has_value(); }

void ChildProcess::Stop() {
  if (pid_ < 0 || status_) return;
  // A negative id addresses the whole process group.
  const pid_t target = ownGroup_ ? -pid_ : pid_;
  kill(target, SIGTERM);
  // Waits without reaping: until the leader is reaped its id cannot be
  // reused, so the group can safely be killed after it.
  const auto end = std::chrono::steady_clock::now() + 3s;
  for (;;) {
    // With WNOHANG, waitid also returns 0 when nothing has ended yet; the zeroed si_pid tells the
    // two apart.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) break;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(2ms);
  }
  // Whatever is left, the group's stragglers included, goes now.
  kill(target, SIGKILL);
  int waitStatus = 0;
  if (waitpid(pid_, &waitStatus, 0) == pid_) Reap(waitStatus);
}

std::string ChildProcess::Stdout() const { return ReadAll(stdout_); }
std::string ChildProcess::Stderr() const { return ReadAll(stderr_); }

// Polls once, which may reap the process, and keeps only the last 2000 bytes of a longer standard
// error.
std::string ChildProcess::Describe() {
  std::string text = name_ + ": ";
  const auto status = Wait(0ms);
  text += status ? "exit status " + std::to_string(*status) : "still running";
  std::string err = Stderr();
  if (err.size() > 2000) err = "..." + err.substr(err.size() - 2000);
  if (!err.empty()) text += "; standard error:\n" + err;
  return text;
}

}  // namespace e2e
