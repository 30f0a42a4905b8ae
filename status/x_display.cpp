/*
 * Reads an X server through one Xlib connection, opened by the constructor and closed with the
 * object. The light and box queries treat a failed request as a fact that is not known or a window
 * that is not there, while opening the display and CaptureRoot throw. BoxOpen is built on the
 * window helpers above it, and CaptureRoot on Channel, which turns the server's pixel layout into
 * 8-bit values.
 */
#include "status/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "imaging/pixel_layout.h"
#include "x11/property_list.h"
#include "x11/xwayland.h"

namespace {

// A window can vanish between listing and asking: its error is no failure
// of the report. Xlib's default handler would end the program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// XDestroyImage is a macro and frees the pixel data along with the structure, so it is wrapped in
// a function object for unique_ptr to call.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

std::vector<Window> Children(Display* display, Window parent) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return {};
  // The list belongs to Xlib until freed, so an owner takes it before the copy, which may throw. A
  // window without children leaves a null pointer and a count of 0, which gives an empty vector.
  const std::unique_ptr<Window, XFreer> owner(children);
  return std::vector<Window>(children, children + count);
}

// IsViewable needs the window and all its ancestors to be mapped; a mapped window inside a hidden
// one does not count.
bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool TypedAsDialog(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  // The property can list several types, so the whole list is searched. 32 is the format in which
  // X stores atoms in a property.
  return PropertyListHolds(display, window, property, XA_ATOM, dialog, 32);
}

// Either sign is enough. The transient hint is asked first, so the atoms are looked up only when
// it is absent.
bool IsDialog(Display* display, Window window) {
  Window owner = 0;
  return XGetTransientForHint(display, window, &owner) || TypedAsDialog(display, window);
}

// Moves one colour's bits down to bit 0 and scales them to 0..255. With mask 0xF800 and pixel
// 0x8000 the shift is 11, the mask becomes 31, the value is 16, and 16 * 255 / 31 gives 131. A
// mask of 0 must be refused first, or the loop would never end.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  const unsigned long value = (pixel >> shift) & mask;
  return static_cast<std::uint8_t>(value * 255 / mask);
}

}  // namespace

void XDisplay::Closer::operator()(_XDisplay* display) const { XCloseDisplay(display); }

// The error handler is set for the whole process, not for this connection, and stays in place
// after the object is gone.
XDisplay::XDisplay(const std::string& name) : name_(name) {
  XSetErrorHandler(IgnoreError);
  display_.reset(XOpenDisplay(name.c_str()));
  if (!display_) throw std::runtime_error("cannot open the X display " + name);
}

bool XDisplay::IsXWayland() const { return ServerIsXWayland(display_.get()); }

ScreenLight XDisplay::Light() const {
  Display* display = display_.get();
  ScreenLight light;
  int event = 0, error = 0;
  // The two extensions are asked independently, and whatever a server lacks or fails to answer
  // keeps its default in ScreenLight.
  if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display)) {
    CARD16 level = 0;
    BOOL enabled = False;
    if (DPMSInfo(display, &level, &enabled)) {
      light.power = PowerFromDpms(true, level);
      light.dpmsEnabled = enabled != False;
    }
  }
  if (XScreenSaverQueryExtension(display, &event, &error)) {
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info)) {
      light.saver = SaverFromInfo(true, info.state);
    }
  }
  return light;
}

bool XDisplay::BoxOpen() const {
  Display* display = display_.get();
  for (const Window top : Children(display, DefaultRootWindow(display))) {
    // Skipping a hidden window skips its children too, which loses nothing, as they cannot be
    // viewable. The search goes two levels deep: the root's children and theirs.
    if (!Viewable(display, top)) continue;
    if (IsDialog(display, top)) return true;
    // Under a window manager the window sits in its frame.
    for (const Window inner : Children(display, top))
      if (Viewable(display, inner) && IsDialog(display, inner)) return true;
  }
  return false;
}

imaging::Bitmap XDisplay::CaptureRoot() const {
  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // The error handler swallows X errors, so a null image is the only sign that the request failed.
  if (image == nullptr) throw std::runtime_error("the X server at " + name_ + " gave no picture of its screen");
  const std::unique_ptr<XImage, ImageDestroyer> owner(image);
  // Without masks a pixel value is an index into a colour table, and Channel would turn every
  // pixel black.
  if (image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
    throw std::runtime_error("the X server at " + name_ + " has a screen without true colour");
  }
  imaging::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  auto* bytes = reinterpret_cast<std::uint8_t*>(bitmap.pixels.data());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // XGetPixel deals with the image's depth, byte order and row padding, so this loop need not
      // know them.
      const unsigned long pixel = XGetPixel(image, x, y);
      // Rows are packed without gaps: at width 1920, x 5 and y 2 give pixel 3845. Widening y first
      // keeps the product out of int.
      imaging::PutPixel(bytes + (static_cast<std::size_t>(y) * width + x) * imaging::kBytesPerPixel,
                        Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                        Channel(pixel, image->blue_mask), 255);
    }
  return bitmap;
}
