#include "toolkit/unmanaged_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <memory>
#include <span>

namespace {

constexpr guint kCheckIntervalMs = 1000;
constexpr int kMostShowingsAgain = 5;

struct XFreeData {
  void operator()(unsigned char* data) const { XFree(data); }
};

struct Watch {
  GtkWindow* window;
  int showingsAgain = 0;
};

GdkAtom ClientListAtom() { return gdk_atom_intern_static_string("_NET_CLIENT_LIST"); }

// Whether the window manager's client list names the window.
bool Listed(GdkWindow* window) {
  GdkDisplay* display = gdk_drawable_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* raw = nullptr;
  const int status =
      XGetWindowProperty(xdisplay, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_drawable_get_screen(window))),
                         gdk_x11_atom_to_xatom_for_display(display, ClientListAtom()), 0, 1 << 16, False, XA_WINDOW,
                         &type, &format, &count, &left, &raw);
  const std::unique_ptr<unsigned char, XFreeData> data(raw);
  if (status != Success || type != XA_WINDOW || format != 32 || !data) return false;
  // Format 32 comes back as longs, whatever their size.
  const std::span<const unsigned long> windows(reinterpret_cast<const unsigned long*>(data.get()), count);
  for (const unsigned long listed : windows) {
    if (listed == GDK_WINDOW_XID(window)) return true;
  }
  return false;
}

// Withdrawn and mapped again: XWayland gives the window a new surface.
void ShowAgain(GtkWindow* window) {
  gdk_window_withdraw(gtk_widget_get_window(GTK_WIDGET(window)));
  gtk_window_present(window);
}

gboolean Check(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GtkWidget* widget = GTK_WIDGET(watch->window);
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_realized(widget)) return G_SOURCE_REMOVE;
  if (!gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(widget), ClientListAtom())) return G_SOURCE_REMOVE;
  if (Listed(gtk_widget_get_window(widget))) return G_SOURCE_REMOVE;
  if (watch->showingsAgain == kMostShowingsAgain) return G_SOURCE_REMOVE;
  ++watch->showingsAgain;
  ShowAgain(watch->window);
  return G_SOURCE_CONTINUE;
}

void EndWatch(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  g_object_unref(watch->window);
  delete watch;
}

}  // namespace

void ShowAgainWhileUnmanaged(GtkWindow* window) {
  // The watch holds the window: a box destroyed meanwhile is seen unrealized.
  g_object_ref(window);
  g_timeout_add_full(G_PRIORITY_DEFAULT, kCheckIntervalMs, &Check, new Watch{window}, &EndWatch);
}
