/*
 * Builds the systemctl argument list for the caller and runs such a list as a child process,
 * waiting until it ends. Each list element reaches the child as one argument, so nothing needs
 * quoting. Success returns silently; a failed start, a nonzero exit and a death by signal each
 * throw with the joined command line in the message.
 */
#include "publish/show_restart.h"

#include <glib.h>
#include <sys/wait.h>

#include "glib_support/glib_owners.h"
#include "glib_support/spawn_errno.h"
#include "publish/publish_error.h"
#include "show/unit_name.h"

namespace publish {

std::vector<std::string> RestartCommand(bool asRoot, const std::string& showUser) {
  if (!asRoot) return {kSystemctl, "--user", "restart", kShowUnit};
  return {kSystemctl, "--user", "--machine=" + showUser + "@.host", "restart", kShowUnit};
}

void RunCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call; GLib expects a null after the last
  // one.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;

  // The child keeps our standard streams and environment; the program is
  // named by its path, never looked up.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
  gint waitStatus = 0;
  GError* rawError = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &waitStatus, &rawError)) {
    const GErrorPtr error(rawError);
    const int code = SpawnErrno(*error);
    if (code != 0) ThrowSystemError("cannot run " + line, code);
    throw PublishError("cannot run " + line + ": " + error->message);
  }
  // rawError is still null here, as GLib requires, because a failed start has already thrown.
  if (g_spawn_check_wait_status(waitStatus, &rawError)) return;
  const GErrorPtr exitError(rawError);  // the wait status itself says which way it ended
  if (WIFSIGNALED(waitStatus)) throw PublishError(line + " ended by signal " + std::to_string(WTERMSIG(waitStatus)));
  throw PublishError(line + " failed with exit status " + std::to_string(WEXITSTATUS(waitStatus)));
}

}  // namespace publish
