#include "publish/show_restart.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "publish/publish_error.h"

extern char** environ;

namespace publish {

std::vector<std::string> RestartCommand(bool asRoot, const std::string& showUser) {
  if (!asRoot) return {kSystemctl, "--user", "restart", kShowUnit};
  return {kSystemctl, "--user", "--machine=" + showUser + "@.host", "restart", kShowUnit};
}

void RunCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;

  pid_t pid = 0;
  const int error = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (error != 0) ThrowSystemError("cannot run " + line, error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) ThrowSystemError("cannot wait for " + line, errno);
  }
  if (WIFSIGNALED(status)) throw PublishError(line + " ended by signal " + std::to_string(WTERMSIG(status)));
  if (WEXITSTATUS(status) != 0) {
    throw PublishError(line + " failed with exit status " + std::to_string(WEXITSTATUS(status)));
  }
}

}  // namespace publish
