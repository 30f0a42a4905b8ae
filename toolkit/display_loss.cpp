#include "toolkit/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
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

// Whether a new connection to the display opens and finds the screen the
// lost one had (read from what Xlib kept of it, without a request): the
// display lives.
bool DisplayAnswers(Display* lost) {
  const std::string name = DisplayString(lost);
  const int width = DisplayWidth(lost, DefaultScreen(lost));
  const int height = DisplayHeight(lost, DefaultScreen(lost));
  for (int i = 0; i < kReachTries; ++i) {
    if (i > 0) usleep(kReachPause);
    if (Display* again = XOpenDisplay(name.c_str())) {
      const bool same =
          DisplayWidth(again, DefaultScreen(again)) == width && DisplayHeight(again, DefaultScreen(again)) == height;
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
