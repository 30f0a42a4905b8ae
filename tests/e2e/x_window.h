#pragma once
// A top-level window as other X clients see it: its place on the screen,
// the hints and properties it gives the desktop, and its pixels.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rgb_image.h"

namespace e2e {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

// _MOTIF_WM_HINTS, the hint by which a window asks for no decorations.
struct MotifHints {
  unsigned long flags = 0, functions = 0, decorations = 0;
  bool SaysNoDecorations() const { return (flags & 2) != 0 && decorations == 0; }
};

// One image of _NET_WM_ICON, as ARGB pixels.
struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

class XWindow {
 public:
  XWindow(Display* display, Window id) : display_(display), id_(id) {}
  Window id() const { return id_; }

  // The window's area in root coordinates (its frame's, if a window
  // manager framed it, is not included).
  Rect Geometry() const;
  bool Viewable() const;
  bool OverrideRedirect() const;
  // Keys typed now go to it: the input focus is the window or lies inside it.
  bool HasInputFocus() const;

  std::optional<pid_t> Pid() const;              // _NET_WM_PID
  std::string WmName() const;                    // WM_NAME, as stored
  std::string NetWmName() const;                 // _NET_WM_NAME, UTF-8
  std::vector<std::string> WmClass() const;      // instance, class
  std::vector<std::string> NetWmState() const;   // atom names
  std::vector<std::string> WindowTypes() const;  // _NET_WM_WINDOW_TYPE atom names
  std::optional<Window> TransientFor() const;
  std::optional<MotifHints> MotifWmHints() const;
  std::vector<IconImage> NetWmIcons() const;
  bool HasState(const std::string& atomName) const;
  bool IsDialog() const;

  // Its pixels as they are on the screen (what lies over it included).
  RgbImage Capture() const;

 private:
  Display* display_;
  Window id_;
};

// The viewable top-level windows whose _NET_WM_PID is pid, found both as
// children of the root and inside a window manager's frames.
std::vector<XWindow> ProgramWindows(Display* display, pid_t pid);

// Among those, the first that is not a dialog, and the first dialog (a
// modal box).
std::optional<XWindow> FindMainWindow(Display* display, pid_t pid);
std::optional<XWindow> FindDialog(Display* display, pid_t pid);

// The pixels of a rectangle of the screen (clipped to it).
RgbImage CaptureScreen(Display* display, Rect area);
// The pixels of the whole screen.
RgbImage CaptureScreen(Display* display);

}  // namespace e2e
