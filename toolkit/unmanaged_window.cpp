/*
 * Checks once a second whether the window manager lists a window, and maps it again while it does
 * not. A GLib timeout owns the Watch, which carries the window reference and the count of
 * showings; whichever test in Check ends the timeout, EndWatch releases both.
 */
#include "toolkit/unmanaged_window.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include "x11/property_list.h"

namespace {

constexpr guint kCheckIntervalMs = 1000;
constexpr int kMostShowingsAgain = 5;

struct Watch {
  GtkWindow* window;
  int showingsAgain = 0;
};

GdkAtom ClientListAtom() { return gdk_atom_intern_static_string("_NET_CLIENT_LIST"); }

// Whether the window manager's client list names the window.
bool Listed(GdkWindow* window) {
  GdkDisplay* display = gdk_drawable_get_display(window);
  return PropertyListHolds(
      GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_drawable_get_screen(window))),
      gdk_x11_atom_to_xatom_for_display(display, ClientListAtom()), XA_WINDOW, GDK_WINDOW_XID(window), 1 << 16);
}

// Withdrawn and mapped again: XWayland gives the window a new surface.
void ShowAgain(GtkWindow* window) {
  // Only the GDK window is withdrawn. GTK still counts the widget as visible, so the next Check
  // does not take it for hidden.
  gdk_window_withdraw(gtk_widget_get_window(GTK_WIDGET(window)));
  gtk_window_present(window);
}

gboolean Check(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GtkWidget* widget = GTK_WIDGET(watch->window);
  // Comes first because an unrealized widget has no GDK window for the calls below.
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_realized(widget)) return G_SOURCE_REMOVE;
  if (!gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(widget), ClientListAtom())) return G_SOURCE_REMOVE;
  if (Listed(gtk_widget_get_window(widget))) return G_SOURCE_REMOVE;
  // Five checks can show the window again; if it is still missing at the sixth, the watch gives
  // up.
  if (watch->showingsAgain == kMostShowingsAgain) return G_SOURCE_REMOVE;
  ++watch->showingsAgain;
  ShowAgain(watch->window);
  return G_SOURCE_CONTINUE;
}

// GLib calls this once the source is removed, so Check must not free the watch itself.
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
