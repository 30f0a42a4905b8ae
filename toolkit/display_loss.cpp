#include "toolkit/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

namespace {

int lostDisplayStatus = 1;

// Xlib's handler must not return. Nothing may talk to the display from
// here, not even the windows' release at exit, so the process ends at once.
int EndProcess(Display* display) {
  WriteJournalLine(ProgramTitle(), std::string("the X display ") + DisplayString(display) +
                                       " is gone (its session ended or its server stopped): the show ends");
  std::fflush(stdout);
  _exit(lostDisplayStatus);
}

}  // namespace

void EndOnLostDisplay(int status) {
  lostDisplayStatus = status;
  XSetIOErrorHandler(EndProcess);
}
