// GoogleTest first: Xlib's macros (None, Bool, True) would break its headers.
// clang-format off
#include <gtest/gtest.h>

#include "program.h"
// clang-format on

#include "accessibility.h"
#include "display_server.h"

namespace e2e {
namespace {

// Builds the variables in a map so that later steps replace earlier ones instead of leaving
// duplicates: the server's entries first, then the settings from the options, then the sanitizer
// options, and options.env last, so a test can override anything.
std::vector<std::string> Environment(const DisplayServer& server, const ProgramOptions& options) {
  std::map<std::string, std::string> env;
  for (const std::string& entry : server.ClientEnvironment()) {
    const auto eq = entry.find('=');
    // Splits at the first "=", so a value may itself contain more: "A=b=c" becomes "A" with "b=c".
    env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  if (options.noDisplay) env.erase("DISPLAY");
  env["LANG"] = options.locale;
  env["LC_ALL"] = options.locale;
  if (options.timeZone) env["TZ"] = *options.timeZone;
  if (options.accessibility) {
    env["DBUS_SESSION_BUS_ADDRESS"] = options.accessibility->address();
    env["GTK_MODULES"] = "gail:atk-bridge";
  } else {
    // Without a bus the bridge would only complain on standard error.
    env["NO_AT_BRIDGE"] = "1";
  }
  AddSanitizerOptions(env);
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> list;
  for (const auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

ChildOptions ChildFor(const DisplayServer& server, const ProgramOptions& options) {
  return ChildOptions{.argv = options.command,
                      .env = Environment(server, options),
                      .uid = options.uid,
                      .gid = options.gid,
                      .stderrAsJournal = options.stderrAsJournal};
}

}  // namespace

// Only a reference to the server is kept, so the server must outlive this object. The process
// starts during construction.
Program::Program(const DisplayServer& server, ProgramOptions options)
    : server_(server), process_(ChildFor(server, options)) {}

Program::~Program() {
  // Stopped before its standard error is read, so that a report written on the way out is
  // included. A report is recorded as a test failure rather than thrown, since this is a
  // destructor.
  process_.Stop();
  const std::string reports = SanitizerReports(process_.Stderr());
  if (!reports.empty()) ADD_FAILURE() << "sanitizer report from " << process_.Name() << ":\n" << reports;
}

std::optional<int> Program::WaitForExit(std::chrono::milliseconds deadline) { return process_.Wait(deadline); }

// Each poll stores what find returns, and a found window ends the wait even if the program has
// just exited. If the program ends or the deadline passes without one, the last result is still
// empty and is returned as nullopt.
std::optional<XWindow> Program::WaitForWindow(std::optional<XWindow> (*find)(Display*, pid_t)) {
  std::optional<XWindow> window;
  // A program that has ended shows nothing more: no use waiting on.
  WaitUntil([&] { return (window = find(server_.display(), Pid())) || !Running(); });
  return window;
}

std::optional<XWindow> Program::WaitForMainWindow() { return WaitForWindow(FindMainWindow); }

std::optional<XWindow> Program::WaitForDialog() { return WaitForWindow(FindDialog); }

std::vector<XWindow> Program::Windows() const { return ProgramWindows(server_.display(), Pid()); }

}  // namespace e2e
