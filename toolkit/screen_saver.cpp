#include "toolkit/screen_saver.h"

#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <memory>
#include <string_view>

#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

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

// XWayland names its outputs XWAYLAND0, XWAYLAND1, ... (newer ones also
// have an extension of that name). Its screen saver is its own alone:
// blanking is the compositor's, which no X request reaches.
struct ScreenResourcesFree {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoFree {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};

bool ServerIsXWayland(Display* display) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase)) return true;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
  const std::unique_ptr<XRRScreenResources, ScreenResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  if (!resources) return false;
  for (int i = 0; i < resources->noutput; ++i) {
    const std::unique_ptr<XRROutputInfo, OutputInfoFree> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    if (output && std::string_view(output->name, static_cast<size_t>(output->nameLen)).starts_with("XWAYLAND"))
      return true;
  }
  return false;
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
  XFlush(display);
  active_ = true;
}

ScreenSaverSuspension::~ScreenSaverSuspension() {
  if (!active_) return;
  Display* display = DefaultXDisplay();
  XScreenSaverSuspend(display, False);
  XFlush(display);
}
