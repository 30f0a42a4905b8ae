#include "publish/show_restart.h"

#include <glib.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>

#include "publish/publish_error.h"
#include "show/unit_name.h"

namespace publish {
namespace {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The errno behind a failure to start the child, so that the message reads
// as the system tells it; GLib names the same causes with its own codes.
int SpawnErrno(const GError& error) {
  switch (error.code) {
    case G_SPAWN_ERROR_ACCES:
      return EACCES;
    case G_SPAWN_ERROR_PERM:
      return EPERM;
    case G_SPAWN_ERROR_TOO_BIG:
      return E2BIG;
    case G_SPAWN_ERROR_NOEXEC:
      return ENOEXEC;
    case G_SPAWN_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    case G_SPAWN_ERROR_NOENT:
      return ENOENT;
    case G_SPAWN_ERROR_NOMEM:
      return ENOMEM;
    case G_SPAWN_ERROR_NOTDIR:
      return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
      return ELOOP;
    case G_SPAWN_ERROR_TXTBUSY:
      return ETXTBSY;
    case G_SPAWN_ERROR_IO:
      return EIO;
    case G_SPAWN_ERROR_NFILE:
      return ENFILE;
    case G_SPAWN_ERROR_MFILE:
      return EMFILE;
    case G_SPAWN_ERROR_INVAL:
      return EINVAL;
    case G_SPAWN_ERROR_ISDIR:
      return EISDIR;
    case G_SPAWN_ERROR_LIBBAD:
      return ELIBBAD;
    default:
      return 0;
  }
}

}  // namespace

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

  // The child keeps our standard streams and environment; the program is
  // named by its path, never looked up.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
  gint waitStatus = 0;
  GError* rawError = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &waitStatus, &rawError)) {
    const ErrorPtr error(rawError);
    const int code = SpawnErrno(*error);
    if (code != 0) ThrowSystemError("cannot run " + line, code);
    throw PublishError("cannot run " + line + ": " + error->message);
  }
  if (g_spawn_check_wait_status(waitStatus, &rawError)) return;
  const ErrorPtr exitError(rawError);  // the wait status itself says which way it ended
  if (WIFSIGNALED(waitStatus)) throw PublishError(line + " ended by signal " + std::to_string(WTERMSIG(waitStatus)));
  throw PublishError(line + " failed with exit status " + std::to_string(WEXITSTATUS(waitStatus)));
}

}  // namespace publish
