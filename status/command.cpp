/*
 * Starts a program through GLib, drains its two output pipes with poll, then waits for its exit
 * status. StreamCommand does the work and passes standard output on piece by piece; RunCommand
 * wraps it with a callback that joins the pieces into one string. The pipes are read to their end
 * before the wait, because a child blocked on a full pipe would never exit.
 */
#include "status/command.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "glib_support/glib_owners.h"
#include "glib_support/spawn_errno.h"
#include "runtime/retry_interrupted.h"
#include "runtime/unique_fd.h"

namespace {

constexpr std::size_t kKeptErrors = 64 * 1024;

// "cannot run journalctl: No such file or directory".
std::string StartFailure(const std::string& program, const GError& error) {
  // Zero selects GLib's own message in place of the system's error text.
  const int number = SpawnErrno(error);
  return "cannot run " + program + ": " + (number != 0 ? std::strerror(number) : error.message);
}

// The started program until it has been waited for: left early (a reader
// threw), it is killed first, so that no child outlives the call.
class Child {
 public:
  explicit Child(GPid pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Its exit status, -1 when a signal ended it.
  int Wait() {
    // Cleared before the wait, so that after a normal Wait the destructor finds 0 and does not
    // signal a process ID that may already belong to another process.
    const GPid pid = std::exchange(pid_, 0);
    int waitStatus = 0;
    const pid_t ended = RetryInterrupted([&] { return ::waitpid(pid, &waitStatus, 0); });
    if (ended < 0) throw std::runtime_error(std::string("cannot wait for a command: ") + std::strerror(errno));
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  }

 private:
  GPid pid_;
};

// Reads both outputs as they come, so that neither can fill up and stall
// the child, until both are closed.
void ReadOutputs(UniqueFd output, UniqueFd errors, const std::function<void(std::string_view)>& take,
                 std::string& errorText) {
  char buffer[65536];
  while (output.Valid() || errors.Valid()) {
    // A closed end holds -1, which poll skips with revents 0, so the loop goes on with the other
    // pipe alone.
    pollfd ends[2] = {{output.Get(), POLLIN, 0}, {errors.Get(), POLLIN, 0}};
    if (RetryInterrupted([&] { return ::poll(ends, 2, -1); }) < 0) {
      throw std::runtime_error(std::string("cannot read a command's output: ") + std::strerror(errno));
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also gets past this test; the read then returns 0, which marks the
      // end of that pipe.
      if (ends[i].revents == 0) continue;
      UniqueFd& end = i == 0 ? output : errors;
      const ssize_t got = RetryInterrupted([&] { return ::read(end.Get(), buffer, sizeof buffer); });
      if (got < 0) throw std::runtime_error(std::string("cannot read a command's output: ") + std::strerror(errno));
      if (got == 0) {
        end = UniqueFd();
      } else if (i == 0) {
        take(std::string_view(buffer, static_cast<std::size_t>(got)));
      } else if (errorText.size() < kKeptErrors) {
        // Adds only what still fits: with 60000 bytes kept and 10000 read, 5536 are added. Later
        // bytes are still read, then dropped, to keep the pipe moving.
        errorText.append(buffer, std::min(static_cast<std::size_t>(got), kKeptErrors - errorText.size()));
      }
    }
  }
}

}  // namespace

CommandResult StreamCommand(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& take,
                            const std::vector<std::string>& setting) {
  std::vector<gchar*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
  args.push_back(nullptr);

  // Standard input is /dev/null.
  gchar** environment = g_get_environ();
  for (const std::string& word : setting) {
    const std::size_t equals = word.find('=');
    // The split is at the first "=", so "A=b=c" sets A to "b=c". The call may move the array, so
    // its result replaces the old pointer and the owner takes it only after the loop.
    environment = g_environ_setenv(environment, word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), TRUE);
  }
  const GStrvPtr environmentOwner(environment);
  GPid pid = 0;
  gint output = -1;
  gint errors = -1;
  GError* failure = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib would detach the program and waitpid could not get its
  // exit status.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  const gboolean started = g_spawn_async_with_pipes(nullptr, args.data(), environment, flags, nullptr, nullptr, &pid,
                                                    nullptr, &output, &errors, &failure);
  const GErrorPtr startError(failure);
  if (!started) throw std::runtime_error(StartFailure(argv[0], *startError));

  Child child(pid);
  CommandResult result;
  ReadOutputs(UniqueFd(output), UniqueFd(errors), take, result.errors);
  result.exitStatus = child.Wait();
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& setting) {
  std::string output;
  CommandResult result = StreamCommand(
      argv, [&](std::string_view piece) { output += piece; }, setting);
  result.output = std::move(output);
  return result;
}

std::string DescribeFailure(const std::string& program, const CommandResult& result) {
  std::string text = program + (result.exitStatus < 0 ? " was killed by a signal"
                                                      : " exited with status " + std::to_string(result.exitStatus));
  std::string errors = result.errors;
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
  // Errors of "bad\n\n" add ": bad"; line feeds and spaces alone add nothing.
  if (!errors.empty()) text += ": " + errors;
  return text;
}
