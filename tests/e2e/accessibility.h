#pragma once
// Reading a program's modal boxes the way assistive technology does: a
// private session bus on which GTK's accessibility bridge publishes the
// widgets, read by tools/dialogs.py.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

class DisplayServer;

// A session bus of the test's own (its accessibility bus is started on it
// on demand); pass it in ProgramOptions::accessibility. A session bus
// admits only its own user: for a program run as another user, the bus and
// the reader of the boxes run as that user too.
class AccessibilityBus {
 public:
  explicit AccessibilityBus(const DisplayServer& server, std::optional<uid_t> user = {});
  const std::string& address() const { return address_; }
  const DisplayServer& server() const { return server_; }
  std::optional<uid_t> user() const { return user_; }

 private:
  const DisplayServer& server_;
  std::optional<uid_t> user_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

// A modal box as it reads: its labels (the message is one of them) and its
// buttons, in the order of the widget tree. (Its window title is the X
// window's name: see Program::WaitForDialog.)
struct Dialog {
  std::string role;  // "alert" for a message box, "dialog" otherwise
  std::vector<std::string> labels;
  std::vector<std::string> buttons;
  // The labels that are not empty, joined by line feeds.
  std::string Text() const;
};

// The program's showing dialogs, as they read now.
std::vector<Dialog> ReadDialogs(const AccessibilityBus& bus, pid_t pid);
// The first of them, once one can be read (nullopt at the deadline).
std::optional<Dialog> WaitForDialogText(const AccessibilityBus& bus, pid_t pid);
// Clicks the button of that name in the program's dialog; false if there is
// none.
bool PressDialogButton(const AccessibilityBus& bus, pid_t pid, const std::string& button);

}  // namespace e2e
