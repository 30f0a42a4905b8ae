#include "status/command.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "status/glib_owners.h"

namespace {

// GLib words a failed start in its own sentence; the report says the
// system's reason, as "cannot run journalctl: No such file or directory".
int SpawnErrno(int code) {
  switch (code) {
    case G_SPAWN_ERROR_NOENT:
      return ENOENT;
    case G_SPAWN_ERROR_ACCES:
      return EACCES;
    case G_SPAWN_ERROR_PERM:
      return EPERM;
    case G_SPAWN_ERROR_NOEXEC:
      return ENOEXEC;
    case G_SPAWN_ERROR_NOTDIR:
      return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
      return ELOOP;
    case G_SPAWN_ERROR_NOMEM:
      return ENOMEM;
    case G_SPAWN_ERROR_TOO_BIG:
      return E2BIG;
    case G_SPAWN_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    default:
      return 0;
  }
}

std::string StartFailure(const std::string& program, const GError& error) {
  const int number = error.domain == G_SPAWN_ERROR ? SpawnErrno(error.code) : 0;
  return "cannot run " + program + ": " + (number != 0 ? std::strerror(number) : error.message);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& setting) {
  std::vector<gchar*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
  args.push_back(nullptr);

  // Standard input is /dev/null; both outputs are read as they come, so
  // neither can fill up and stall the child.
  gchar** environment = g_get_environ();
  for (const std::string& word : setting) {
    const std::size_t equals = word.find('=');
    environment = g_environ_setenv(environment, word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), TRUE);
  }
  const GStrvPtr environmentOwner(environment);
  gchar* output = nullptr;
  gchar* errors = nullptr;
  gint waitStatus = 0;
  GError* failure = nullptr;
  const gboolean started = g_spawn_sync(nullptr, args.data(), environment, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                        &output, &errors, &waitStatus, &failure);
  const GTextPtr outputOwner(output), errorsOwner(errors);
  const GErrorPtr startError(failure);
  if (!started) throw std::runtime_error(StartFailure(argv[0], *startError));

  CommandResult result;
  result.output = output != nullptr ? output : "";
  result.errors = errors != nullptr ? errors : "";
  GError* ending = nullptr;
  if (g_spawn_check_wait_status(waitStatus, &ending)) {
    result.exitStatus = 0;
  } else {
    const GErrorPtr endError(ending);
    result.exitStatus = endError->domain == G_SPAWN_EXIT_ERROR ? endError->code : -1;
  }
  return result;
}

std::string DescribeFailure(const std::string& program, const CommandResult& result) {
  std::string text = program + (result.exitStatus < 0 ? " was killed by a signal"
                                                      : " exited with status " + std::to_string(result.exitStatus));
  std::string errors = result.errors;
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
  if (!errors.empty()) text += ": " + errors;
  return text;
}
