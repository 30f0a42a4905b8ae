#pragma once
// The display the show runs on, found the way its unit finds it (the user
// manager's environment), and what can be read of it: the kind of server,
// whether the screen is lit, whether a box is open.

#include <optional>
#include <string>

#include "status/screen_light.h"
#include "status/session_environment.h"

enum class DisplayServer {
  Unnamed,   // the manager names no display: no session has handed one over
  X11,       // an X server: Xorg, Xvfb
  XWayland,  // a Wayland compositor, with the X display the show uses
  Wayland,   // a Wayland compositor, no X display named
};

const char* ServerName(DisplayServer server);  // "none", "x11", "xwayland", "wayland"

struct DisplayView {
  DisplayServer server = DisplayServer::Unnamed;
  std::string xDisplay;          // DISPLAY as the manager has it
  std::string xAuthority;        // XAUTHORITY as the manager has it
  std::string waylandDisplay;    // the compositor's socket, when known
  std::string runtimeDirectory;  // where that socket lies
  ScreenLight light;             // unknown but for an X server's
  std::optional<bool> boxOpen;   // none where no X display is named
};

// Asks the X server when one is named. Throws std::runtime_error when the
// named display cannot be opened.
DisplayView ReadDisplayView(const SessionEnvironment& environment);
