/*
 * Asks for the XWAYLAND extension first and, failing that, searches the RandR outputs for a
 * telling name; the deleters free each RandR reply.
 */
#include "x11/xwayland.h"

#include <X11/extensions/Xrandr.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace {

struct ScreenResourcesFree {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoFree {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};

}  // namespace

// XWayland names its outputs XWAYLAND0, XWAYLAND1, ...; newer ones also
// have an extension of that name.
bool ServerIsXWayland(Display* display) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase)) return true;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
  // The Current call returns the configuration the server already holds, without making it poll
  // the hardware.
  const std::unique_ptr<XRRScreenResources, ScreenResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
  if (!resources) return false;
  for (int i = 0; i < resources->noutput; ++i) {
    const std::unique_ptr<XRROutputInfo, OutputInfoFree> output(
        XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    // An output whose info can't be fetched is skipped, not fatal. The prefix test ignores the
    // number, so XWAYLAND0 and XWAYLAND12 both match.
    if (output && std::string_view(output->name, static_cast<std::size_t>(output->nameLen)).starts_with("XWAYLAND")) {
      return true;
    }
  }
  return false;
}
