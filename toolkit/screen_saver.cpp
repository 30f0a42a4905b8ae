#include "toolkit/screen_saver.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <cstdio>

#include "toolkit/journal_line.h"

namespace {

Display* DefaultXDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

bool ServerCanSuspend(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  return XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
         XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

}  // namespace

ScreenSaverSuspension::ScreenSaverSuspension() {
  Display* display = DefaultXDisplay();
  if (!ServerCanSuspend(display)) {
    std::fprintf(stderr, "%svitrana: the X server cannot suspend its screen saver; the screen may blank\n",
                 JournalPrefix(JournalPriority::kWarning).c_str());
    return;
  }
  // The suspension also holds off display power saving, and the server ends
  // it by itself should the connection close without the destructor.
  XScreenSaverSuspend(display, True);
  XFlush(display);
  active_ = true;
}

ScreenSaverSuspension::~ScreenSaverSuspension() {
  if (!active_) return;
  Display* display = DefaultXDisplay();
  XScreenSaverSuspend(display, False);
  XFlush(display);
}
