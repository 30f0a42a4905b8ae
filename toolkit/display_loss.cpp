#include "toolkit/display_loss.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

namespace {

int displayGoneStatus = 1;
int connectionClosedStatus = 1;

// A few tries, so that a server that is starting again (a compositor's
// Xwayland) counts as living; few, so that another server that takes the
// number of one that went away has little time to do so.
constexpr int kReachTries = 3;
constexpr useconds_t kReachPause = 100 * 1000;

// The process that listens at the other end of a local connection (the X
// server, or the compositor that holds an Xwayland's sockets), when the
// system tells it.
std::optional<pid_t> Listener(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return std::nullopt;
  return peer.pid;
}

// Whether a new connection to the display opens and leads to the same
// place as the lost one: the same listener and the same screen size (read
// from what Xlib kept, without a request). Another server that took the
// display's number after the first went away is no living display.
bool DisplayAnswers(Display* lost) {
  const std::string name = DisplayString(lost);
  const int width = DisplayWidth(lost, DefaultScreen(lost));
  const int height = DisplayHeight(lost, DefaultScreen(lost));
  const std::optional<pid_t> listener = Listener(ConnectionNumber(lost));
  for (int i = 0; i < kReachTries; ++i) {
    if (i > 0) usleep(kReachPause);
    if (Display* again = XOpenDisplay(name.c_str())) {
      const std::optional<pid_t> answering = Listener(ConnectionNumber(again));
      const bool same = DisplayWidth(again, DefaultScreen(again)) == width &&
                        DisplayHeight(again, DefaultScreen(again)) == height &&
                        (!listener || !answering || *listener == *answering);
      XCloseDisplay(again);
      return same;
    }
  }
  return false;
}

// Xlib's handler must not return. Nothing may talk to the lost connection
// from here, not even the windows' release at exit, so the process ends at
// once.
int EndProcess(Display* display) {
  const std::string name = DisplayString(display);
  if (DisplayAnswers(display)) {
    WriteJournalLine(ProgramTitle(), "the connection to the X display " + name +
                                         " was closed while the display lives (a force-quit, or its server "
                                         "started again): the show ends, to be started again");
    std::fflush(stdout);
    _exit(connectionClosedStatus);
  }
  WriteJournalLine(ProgramTitle(),
                   "the X display " + name + " is gone (its session ended or its server stopped): the show ends");
  std::fflush(stdout);
  _exit(displayGoneStatus);
}

}  // namespace

void EndOnLostDisplay(int goneStatus, int closedStatus) {
  displayGoneStatus = goneStatus;
  connectionClosedStatus = closedStatus;
  XSetIOErrorHandler(EndProcess);
}
