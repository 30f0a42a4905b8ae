#pragma once
// Probes for watching the start-up from outside: which files of a
// directory a program opens, which windows ever get on the screen (however
// briefly), and where text is drawn over a plain background.

#include <X11/Xlib.h>

#include <memory>
#include <set>
#include <string>

#include "rgb_image.h"
#include "x_server.h"
#include "x_window.h"

namespace e2e {

// The names of the files in one directory that anyone opens from now on
// (inotify); looking at an entry without opening it does not count.
class OpenedFiles {
 public:
  explicit OpenedFiles(const std::string& directory);
  ~OpenedFiles();
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  // Every name opened since the watch began.
  const std::set<std::string>& Names();

 private:
  int fd_ = -1;
  std::set<std::string> names_;
};

// The top-level windows mapped on a server from now on, counted as they are
// mapped, so that a window shown for an instant is not missed.
class MappedWindows {
 public:
  explicit MappedWindows(const XServer& server);
  // Top-level windows mapped so far.
  int Count();

 private:
  struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  std::unique_ptr<Display, DisplayCloser> display_;
  std::set<Window> mapped_;
};

// The smallest rectangle holding every pixel of the picture that is not
// within tolerance of the background; empty (width 0) when there is none.
Rect InkExtent(const RgbImage& picture, Rgb background, int tolerance);
// The same within one rectangle of the picture, in picture coordinates.
Rect InkExtent(const RgbImage& picture, const Rect& within, Rgb background, int tolerance);

}  // namespace e2e
