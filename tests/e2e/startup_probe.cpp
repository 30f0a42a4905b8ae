/*
 * Both watchers subscribe to events in their constructors and drain the queue only when queried,
 * so each must exist before the program it observes starts. Results accumulate in sets: repeats
 * count once, and a later query adds to what earlier ones found. InkExtent keeps no state and just
 * scans a captured picture.
 */
#include "startup_probe.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace e2e {

OpenedFiles::OpenedFiles(const std::string& directory) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
  if (inotify_add_watch(fd_, directory.c_str(), IN_OPEN) < 0) {
    // Saved first because close may overwrite errno; the destructor does not run when a
    // constructor throws, so the descriptor is closed here.
    const int error = errno;
    close(fd_);
    throw std::runtime_error("watching " + directory + ": " + std::strerror(error));
  }
}

OpenedFiles::~OpenedFiles() { close(fd_); }

const std::set<std::string>& OpenedFiles::Names() {
  // Room for one event with the longest name; inotify fails a read whose buffer cannot hold the
  // next event.
  alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // An event for the directory itself, such as listing it, carries no name.
      if (event->len > 0) names_.insert(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names_;
}

MappedWindows::MappedWindows(const XServer& server) : display_(XOpenDisplay(server.name().c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + server.name());
  XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
  // Ensures the server has the selection before any later client maps a window.
  XSync(display_.get(), False);
}

int MappedWindows::Count() {
  Display* d = display_.get();
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(d)) mapped_.insert(event.xmap.window);
  }
  return static_cast<int>(mapped_.size());
}

Rect InkExtent(const RgbImage& picture, Rgb background, int tolerance) {
  return InkExtent(picture, {0, 0, picture.width(), picture.height()}, background, tolerance);
}

Rect InkExtent(const RgbImage& picture, const Rect& within, Rgb background, int tolerance) {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = within.y; y < within.y + within.height; ++y)
    for (int x = within.x; x < within.x + within.width; ++x) {
      if (Near(picture.at(x, y), background, tolerance)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return {};
  // Both edges are inclusive: ink in columns 3 to 7 gives width 5.
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace e2e
