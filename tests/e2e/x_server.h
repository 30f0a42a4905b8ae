#pragma once
// An X server of the test's own: Xvfb on a free display, at the screen size
// and resolution the test asks for, optionally with several monitors, a
// screen-saver timeout and a window manager. The test's own connection to
// it is display(); everything ends with the object.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "display_server.h"
#include "xvfb.h"

namespace e2e {

struct Monitor {
  int x = 0, y = 0, width = 0, height = 0;
};

struct XServerOptions {
  int width = 800;
  int height = 600;
  // The resolution the screen reports through its physical size.
  int dpi = 96;
  // Empty: one monitor covering the screen. Otherwise these monitors, in
  // this order (the first is the primary), published as RandR monitors.
  std::vector<Monitor> monitors = {};
  // Seconds of idleness before the screen saver starts; nullopt: off.
  std::optional<int> screenSaverSeconds = {};
  // Runs openbox and waits until it manages the screen.
  bool windowManager = false;
  std::vector<std::string> extraArgs = {};
};

class XServer : public DisplayServer {
 public:
  explicit XServer(XServerOptions options = {});
  ~XServer() override;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  Display* display() const override { return display_.get(); }
  const XServerOptions& options() const { return options_; }
  bool HasWindowManager() const { return windowManager_ != nullptr; }

  // Stops the server (SIGSTOP) and lets it go on (SIGCONT): its clients
  // block once they wait for an answer. The test's own connection must not
  // be used while it is frozen; the end of the object thaws it.
  void Freeze();
  void Thaw();
  // Ends the server under its clients, as the end of a session does. The
  // test's own connection closes first: display() is null afterwards.
  void Lose();

  // Whether the screen saver is on now (MIT-SCREEN-SAVER).
  bool IsScreenSaverRunning() const;

  // The environment every client of this server gets: PATH, HOME (a
  // private one), DISPLAY; callers add their own.
  std::vector<std::string> ClientEnvironment() const override;

 private:
  void PublishMonitors();
  void StartWindowManager();
  void WaitUntilWindowsAreManaged();

  struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };

  XServerOptions options_;
  std::unique_ptr<Xvfb> server_;
  std::string name_;
  std::unique_ptr<Display, DisplayCloser> display_;
  std::unique_ptr<ChildProcess> windowManager_;
  bool frozen_ = false;
};

}  // namespace e2e
