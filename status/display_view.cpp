/*
 * Works out which display server a session uses from its environment variables and, when an X
 * display is named, asks that display for more. DISPLAY is tested before WAYLAND_DISPLAY because
 * an XWayland session can have both; the X connection then tells XWayland from plain X11.
 */
#include "status/display_view.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "status/x_display.h"

const char* ServerName(DisplayServer server) {
  switch (server) {
    case DisplayServer::X11:
      return "x11";
    case DisplayServer::XWayland:
      return "xwayland";
    case DisplayServer::Wayland:
      return "wayland";
    case DisplayServer::Unnamed:
      break;
  }
  return "none";
}

namespace {

struct DirCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

// The one compositor socket in the runtime folder ("wayland-0"): a session
// that hands only DISPLAY over still has its compositor there. None when
// there is none, or several to choose from.
std::string LoneWaylandSocket(const std::string& runtimeDirectory) {
  const std::unique_ptr<DIR, DirCloser> folder(opendir(runtimeDirectory.c_str()));
  if (!folder) return "";
  std::vector<std::string> sockets;
  while (const dirent* entry = readdir(folder.get())) {
    // Copied, since the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (!name.starts_with("wayland-") || name.ends_with(".lock")) continue;
    struct stat info {};
    if (stat((runtimeDirectory + "/" + name).c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) sockets.push_back(name);
  }
  return sockets.size() == 1 ? sockets.front() : "";
}

}  // namespace

DisplayView ReadDisplayView(const SessionEnvironment& environment) {
  DisplayView view;
  view.xDisplay = environment.Get("DISPLAY").value_or("");
  view.xAuthority = environment.Get("XAUTHORITY").value_or("");
  view.waylandDisplay = environment.Get("WAYLAND_DISPLAY").value_or("");
  const char* own = std::getenv("XDG_RUNTIME_DIR");
  // This process's own folder serves only when the session's environment has none.
  view.runtimeDirectory = environment.Get("XDG_RUNTIME_DIR").value_or(own != nullptr ? own : "");
  // No X connection is made on this path, so boxOpen and light keep their initial values.
  if (view.xDisplay.empty()) {
    view.server = view.waylandDisplay.empty() ? DisplayServer::Unnamed : DisplayServer::Wayland;
    return view;
  }
  // Xlib finds the display's key through XAUTHORITY, as the show did.
  if (!view.xAuthority.empty()) setenv("XAUTHORITY", view.xAuthority.c_str(), 1);
  // Built after the setenv, whose change lasts for the whole process, beyond this call.
  const XDisplay display(view.xDisplay);
  view.boxOpen = display.BoxOpen();
  if (display.IsXWayland()) {
    view.server = DisplayServer::XWayland;
    // A name the session gave is kept; the folder is searched only without one.
    if (view.waylandDisplay.empty()) view.waylandDisplay = LoneWaylandSocket(view.runtimeDirectory);
  } else {
    view.server = DisplayServer::X11;
    view.light = display.Light();
  }
  return view;
}
