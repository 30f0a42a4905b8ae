/*
 * Lets tests read a process's dialogs and press their buttons over a session bus of their own.
 * AccessibilityBus starts the bus daemon and learns its address through a pipe. RunReader passes
 * that address to a Python tool, whose tab-separated output ReadDialogs turns into Dialog values.
 * WaitForDialogText repeats that reading, and PressDialogButton runs the same tool with another
 * argument. The bus object has to exist before any of these calls.
 */
#include "accessibility.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "display_server.h"
#include "wait.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A backslash followed by n or t becomes a line feed or tab; before any other character it is
// simply dropped, so a doubled one gives one. A lone backslash at the end is kept.
std::string Unescape(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char c = text[++i];
    plain += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return plain;
}

// Splits at tabs first and unescapes afterwards, so an escaped tab inside a field does not divide
// it.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(Unescape(field));
  // getline yields no empty field after a final tab. Adding it keeps a "label" line with empty
  // text at two fields, which ReadDialogs needs to accept it.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// Runs tools/dialogs.py with these arguments; its exit status and output.
std::pair<int, std::string> RunReader(const AccessibilityBus& bus, std::vector<std::string> args) {
  std::vector<std::string> env = bus.server().ClientEnvironment();
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  args.insert(args.begin(), {"/usr/bin/python3", VITRANA_SOURCE_DIR "/tests/e2e/tools/dialogs.py"});
  ChildProcess reader(ChildOptions{.argv = args, .env = env, .uid = bus.user(), .gid = bus.user()});
  const auto status = reader.Wait(20s);
  // Statuses 0 and 3 both go back to the caller as answers; a timeout or any other status throws.
  if (!status || (*status != 0 && *status != 3))
    throw std::runtime_error("reading dialogs failed: " + reader.Describe());
  return {*status, reader.Stdout()};
}

}  // namespace

// Blocks until the daemon has printed its address, for about 20 seconds at most. The daemon gets
// the pipe's write end by number, so the same descriptor must be both inherited and named in its
// arguments.
AccessibilityBus::AccessibilityBus(const DisplayServer& server, std::optional<uid_t> user)
    : server_(server), user_(user) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) throw std::runtime_error("pipe2 failed");
  try {
    daemon_ = std::make_unique<ChildProcess>(
        ChildOptions{.argv = {"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])},
                     .env = server.ClientEnvironment(),
                     .ownProcessGroup = true,
                     .uid = user,
                     .gid = user,
                     .inheritFd = fds[1]});
  } catch (...) {
    // The descriptors are plain integers with no owner, so a failed start has to close both by
    // hand.
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // The parent's copy of the write end must go, or read would never report the end of the pipe if
  // the daemon exits early.
  close(fds[1]);
  std::string text;
  const auto end = std::chrono::steady_clock::now() + 20s;
  // The address may arrive in pieces, so reading goes on until a line feed. Each poll waits 100 ms
  // at most, which lets the deadline be checked.
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (text.find('\n') == std::string::npos)
    throw std::runtime_error("dbus-daemon gave no address: " + daemon_->Describe());
  address_ = text.substr(0, text.find('\n'));
}

// Joins the labels with line feeds and skips empty ones: "A", "" and "B" give two lines, with no
// blank one between.
std::string Dialog::Text() const {
  std::string text;
  for (const std::string& label : labels) {
    if (label.empty()) continue;
    if (!text.empty()) text += '\n';
    text += label;
  }
  return text;
}

std::vector<Dialog> ReadDialogs(const AccessibilityBus& bus, pid_t pid) {
  std::vector<Dialog> dialogs;
  std::istringstream out(RunReader(bus, {std::to_string(pid)}).second);
  std::string line;
  while (std::getline(out, line)) {
    const auto fields = Fields(line);
    // Every known line needs a kind and a text. Labels and buttons belong to the latest dialog
    // line, and those that come before any dialog are dropped.
    if (fields.size() < 2) continue;
    if (fields[0] == "dialog") {
      dialogs.push_back({fields[1], {}, {}});
    } else if (!dialogs.empty() && fields[0] == "label") {
      dialogs.back().labels.push_back(fields[1]);
    } else if (!dialogs.empty() && fields[0] == "button") {
      dialogs.back().buttons.push_back(fields[1]);
    }
  }
  return dialogs;
}

std::optional<Dialog> WaitForDialogText(const AccessibilityBus& bus, pid_t pid) {
  return WaitFor(
      [&]() -> std::optional<Dialog> {
        auto dialogs = ReadDialogs(bus, pid);
        // A dialog without buttons counts as not ready. Only the first dialog is looked at, so a
        // later one with buttons does not end the wait.
        if (dialogs.empty() || dialogs.front().buttons.empty()) return std::nullopt;
        return dialogs.front();
      },
      kPatience, 100ms);
}

// True only for exit status 0. Status 3 gives false, and other failures throw from RunReader, so
// false does not stand for a broken reader.
bool PressDialogButton(const AccessibilityBus& bus, pid_t pid, const std::string& button) {
  return RunReader(bus, {std::to_string(pid), "--press", button}).first == 0;
}

}  // namespace e2e
