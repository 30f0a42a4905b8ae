/*
 * Suspends the X screen saver for the object's lifetime. The constructor either sends the request
 * and sets active_, or writes a warning to the journal and leaves it false; the destructor lifts
 * the suspension only in the first case.
 */
#include "toolkit/screen_saver.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <memory>
#include <string_view>

#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"
#include "x11/xwayland.h"

namespace {

Display* DefaultXDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Suspending came with version 1.1 of the extension, so 1.0 is refused while 1.1 and 2.0 pass.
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
  if (ServerIsXWayland(display)) {
    WriteJournalLine(ProgramTitle(),
                     "under a Wayland compositor the show cannot keep the screen from blanking; "
                     "turn off the compositor's idle blanking (see man vitrana)",
                     JournalPriority::kWarning);
    return;
  }
  if (!ServerCanSuspend(display)) {
    WriteJournalLine(ProgramTitle(), "the X server cannot suspend its screen saver; the screen may blank",
                     JournalPriority::kWarning);
    return;
  }
  // The suspension also holds off display power saving, and the server ends
  // it by itself should the connection close without the destructor.
  XScreenSaverSuspend(display, True);
  // Xlib buffers requests; without the flush this one could wait until something else sends the
  // buffer.
  XFlush(display);
  active_ = true;
}

ScreenSaverSuspension::~ScreenSaverSuspension() {
  // Keeps resume requests paired with suspensions that were really sent.
  if (!active_) return;
  Display* display = DefaultXDisplay();
  XScreenSaverSuspend(display, False);
  XFlush(display);
}
