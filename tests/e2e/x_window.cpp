/*
 * Reads a window's attributes, properties and pixels over an Xlib connection, and searches the
 * window tree for the windows of a process. Apart from WM_NAME and the transient hint, properties
 * go through GetProperty, which owns the buffer Xlib allocates, and are decoded by Items32 or
 * Bytes. ProgramWindows filters the tree by Pid and Viewable, and FindMainWindow and FindDialog
 * pick from its result by IsDialog. No answer is cached, so two calls in a row may see different
 * states of the same window.
 */
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace e2e {
namespace {

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// A property's raw value. Xlib hands 32-bit items over as longs.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;

  // The longs may be 64 bits wide although each carries a 32-bit item, so the buffer must be
  // walked by item count and not by bytes. Another format gives an empty list.
  std::vector<unsigned long> Items32() const {
    std::vector<unsigned long> items;
    if (format != 32) return items;
    const auto* longs = reinterpret_cast<const unsigned long*>(data.get());
    items.assign(longs, longs + count);
    return items;
  }
  std::string Bytes() const {
    if (format != 8) return {};
    return std::string(reinterpret_cast<const char*>(data.get()), count);
  }
};

// Asks for at most 1 << 24 units of four bytes (64 MiB) from the start; what lies beyond is
// dropped. A property that exists under another type than the one asked for still gives a
// Property, but with count 0, so its items and bytes come out empty.
std::optional<Property> GetProperty(Display* d, Window w, const char* name, Atom type = AnyPropertyType) {
  Property p;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(d, name, False);
  if (XGetWindowProperty(d, w, atom, 0, 1L << 24, False, type, &p.type, &p.format, &p.count, &after, &data) != Success)
    return std::nullopt;
  // Ownership is taken before the type check, so that both returns below free the buffer.
  p.data.reset(data);
  if (p.type == None) return std::nullopt;
  return p;
}

std::string AtomName(Display* d, Atom atom) {
  std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(d, atom));
  return name ? name.get() : "";
}

std::vector<std::string> AtomNames(Display* d, Window w, const char* property) {
  std::vector<std::string> names;
  if (auto p = GetProperty(d, w, property, XA_ATOM))
    for (unsigned long atom : p->Items32()) names.push_back(AtomName(d, atom));
  return names;
}

// XQueryTree lists children from the bottom of the stacking order to the top, and that order
// carries through to ProgramWindows and to what "first" means in the two Find functions.
std::vector<Window> Children(Display* d, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return {};
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  return list;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// The attributes give a position relative to the parent, which may be a frame, so the window's own
// corner (0, 0) is translated to the root instead. A window at (4, 24) inside a frame at (100, 50)
// gives (104, 74). If the attributes cannot be read, the result is an all-zero rectangle.
Rect XWindow::Geometry() const {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, id_, &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, id_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

// IsViewable also requires every ancestor to be mapped, so a mapped window inside an unmapped
// frame does not count.
bool XWindow::Viewable() const {
  XWindowAttributes a{};
  return XGetWindowAttributes(display_, id_, &a) && a.map_state == IsViewable;
}

// Climbs from the focused window towards the root until it meets this window. None and PointerRoot
// are special values, not windows, and must not be passed to XQueryTree. A parent equal to the
// root means the top of the branch was reached without a match.
bool XWindow::HasInputFocus() const {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // A focus below the window (GTK's own focus child) counts too.
  while (focus != None && focus != PointerRoot) {
    if (focus == id_) return true;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

bool XWindow::OverrideRedirect() const {
  XWindowAttributes a{};
  return XGetWindowAttributes(display_, id_, &a) && a.override_redirect;
}

std::optional<pid_t> XWindow::Pid() const {
  auto p = GetProperty(display_, id_, "_NET_WM_PID", XA_CARDINAL);
  if (!p || p->Items32().size() != 1) return std::nullopt;
  return static_cast<pid_t>(p->Items32()[0]);
}

std::string XWindow::WmName() const {
  XTextProperty text{};
  if (!XGetWMName(display_, id_, &text) || !text.value) return {};
  std::unique_ptr<unsigned char, XFreeDeleter> owner(text.value);
  char** list = nullptr;
  int count = 0;
  std::string name;
  // The conversion returns a negative code on failure and otherwise the number of characters it
  // could not convert, so a positive result is still usable. When it fails, the raw bytes are
  // returned in whatever encoding they have.
  if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success && count > 0 && list) {
    name = list[0];
  } else {
    name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
  }
  if (list) XFreeStringList(list);
  return name;
}

std::string XWindow::NetWmName() const {
  auto p = GetProperty(display_, id_, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
  return p ? p->Bytes() : std::string();
}

// Splits the bytes at their zero terminators: "app\0App\0" gives "app" and "App", and the last
// terminator adds no empty third name. Without a final zero the rest is taken as the last name,
// and the break keeps npos + 1 from wrapping to 0 and starting over.
std::vector<std::string> XWindow::WmClass() const {
  std::vector<std::string> names;
  if (auto p = GetProperty(display_, id_, "WM_CLASS", XA_STRING)) {
    const std::string bytes = p->Bytes();
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find('\0', start);
      names.push_back(bytes.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return names;
}

std::vector<std::string> XWindow::NetWmState() const { return AtomNames(display_, id_, "_NET_WM_STATE"); }

std::vector<std::string> XWindow::WindowTypes() const { return AtomNames(display_, id_, "_NET_WM_WINDOW_TYPE"); }

bool XWindow::HasState(const std::string& atomName) const {
  const auto states = NetWmState();
  return std::find(states.begin(), states.end(), atomName) != states.end();
}

std::optional<Window> XWindow::TransientFor() const {
  Window owner = None;
  if (!XGetTransientForHint(display_, id_, &owner)) return std::nullopt;
  return owner;
}

bool XWindow::IsDialog() const {
  const auto types = WindowTypes();
  return TransientFor().has_value() ||
         std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end();
}

std::optional<MotifHints> XWindow::MotifWmHints() const {
  // The property's type is the atom of the same name, so one atom serves as both.
  const Atom atom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  auto p = GetProperty(display_, id_, "_MOTIF_WM_HINTS", atom);
  if (!p) return std::nullopt;
  const auto items = p->Items32();
  if (items.size() < 3) return std::nullopt;
  return MotifHints{items[0], items[1], items[2]};
}

// The icons lie back to back, each as width, height and then width * height pixels. A 2x2 icon
// fills items 0 to 5, so the next one starts at item 6. An icon that claims more pixels than there
// are items left ends the walk, and those before it are kept.
std::vector<IconImage> XWindow::NetWmIcons() const {
  std::vector<IconImage> icons;
  auto p = GetProperty(display_, id_, "_NET_WM_ICON", XA_CARDINAL);
  if (!p) return icons;
  const auto items = p->Items32();
  size_t i = 0;
  while (i + 2 <= items.size()) {
    IconImage icon;
    icon.width = static_cast<int>(items[i]);
    icon.height = static_cast<int>(items[i + 1]);
    const size_t size = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
    if (i + 2 + size > items.size()) break;
    // A long can be wider than the pixel; the cast keeps its low 32 bits.
    for (size_t k = 0; k < size; ++k) icon.argb.push_back(static_cast<std::uint32_t>(items[i + 2 + k]));
    icons.push_back(std::move(icon));
    i += 2 + size;
  }
  return icons;
}

RgbImage XWindow::Capture() const { return CaptureScreen(display_, Geometry()); }

std::vector<XWindow> ProgramWindows(Display* display, pid_t pid) {
  std::vector<XWindow> found;
  // Returns whether the window was taken. A window without a process id compares unequal to any
  // pid.
  auto consider = [&](Window w) {
    const XWindow window(display, w);
    if (window.Pid() == pid && window.Viewable()) {
      found.push_back(window);
      return true;
    }
    return false;
  };
  for (Window top : Children(display, DefaultRootWindow(display)))
    if (!consider(top))
      for (Window inner : Children(display, top)) consider(inner);  // inside a frame
  return found;
}

std::optional<XWindow> FindMainWindow(Display* display, pid_t pid) {
  // A message box destroyed while its properties are read looks like no box
  // at all; one still on screen after the read was read whole.
  for (const XWindow& w : ProgramWindows(display, pid))
    if (!w.IsDialog() && w.Viewable()) return w;
  return std::nullopt;
}

std::optional<XWindow> FindDialog(Display* display, pid_t pid) {
  for (const XWindow& w : ProgramWindows(display, pid))
    if (w.IsDialog()) return w;
  return std::nullopt;
}

// Clipping comes first because XGetImage fails for a rectangle that leaves the root window. The
// picture then has the clipped size: an area at x = -10 and 100 wide gives 90 columns, and its
// column 0 is screen column 0. An area wholly off the screen gives an empty picture.
RgbImage CaptureScreen(Display* display, Rect area) {
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, screenWidth);
  const int y1 = std::min(area.y + area.height, screenHeight);
  if (x1 <= x0 || y1 <= y0) return {};
  XImage* image = XGetImage(display, DefaultRootWindow(display), x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  std::unique_ptr<XImage, ImageDestroyer> owner(image);
  // Shifts the channel down by the number of zero bits below its mask: with mask 0xff0000 the
  // shift is 16, and pixel 0x123456 gives 0x12. It takes channels to be eight bits wide.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint8_t>((pixel >> shift) & 0xff);
  };
  RgbImage picture(x1 - x0, y1 - y0);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      picture.set(
          x, y, {channel(pixel, image->red_mask), channel(pixel, image->green_mask), channel(pixel, image->blue_mask)});
    }
  return picture;
}

RgbImage CaptureScreen(Display* display) {
  return CaptureScreen(
      display, {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))});
}

}  // namespace e2e
