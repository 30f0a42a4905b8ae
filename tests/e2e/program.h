#pragma once
// A program under test, started on a test's X server with a controlled
// environment; its output is captured, its end awaited with a deadline, and
// it is killed when the object goes.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "sanitizer_reports.h"
#include "wait.h"
#include "x_window.h"

namespace e2e {

class AccessibilityBus;
class DisplayServer;

struct ProgramOptions {
  // The executable and its arguments; the default is the real program.
  std::vector<std::string> command = {VITRANA_EXECUTABLE};
  // LANG and LC_ALL.
  std::string locale = "C.UTF-8";
  // TZ, when set.
  std::optional<std::string> timeZone = {};
  // Run as this user (and group) instead of root.
  std::optional<uid_t> uid = {};
  std::optional<gid_t> gid = {};
  // Publish the program's widgets on this accessibility bus, so that the
  // text of its boxes can be read (see accessibility.h).
  const AccessibilityBus* accessibility = nullptr;
  // Further variables, or overrides of the ones above.
  std::map<std::string, std::string> env = {};
  // Leave DISPLAY unset (a start without a display).
  bool noDisplay = false;
  // Its standard error counts as the journal's stream (JOURNAL_STREAM).
  bool stderrAsJournal = false;
};

class Program {
 public:
  Program(const DisplayServer& server, ProgramOptions options = {});
  // Ends the program if it still runs; a sanitizer report on its standard
  // error fails the test.
  ~Program();

  pid_t Pid() const { return process_.Pid(); }

  // The exit status, once it ends within the deadline; nullopt if it still
  // runs then (compare with EXPECT_EQ(program.WaitForExit(), 0)).
  std::optional<int> WaitForExit(std::chrono::milliseconds deadline = kPatience);
  bool Running() { return process_.Running(); }
  void Kill() { process_.Stop(); }

  std::string Stdout() const { return process_.Stdout(); }
  std::string Stderr() const { return process_.Stderr(); }
  // Exit status and standard error, for assertion messages.
  std::string Describe() { return process_.Describe(); }

  // Its main window, once shown; its modal box, once shown (nullopt when
  // the deadline passes or the program ends first).
  std::optional<XWindow> WaitForMainWindow();
  std::optional<XWindow> WaitForDialog();
  std::vector<XWindow> Windows() const;

 private:
  std::optional<XWindow> WaitForWindow(std::optional<XWindow> (*find)(Display*, pid_t));

  const DisplayServer& server_;
  ChildProcess process_;
};

}  // namespace e2e
