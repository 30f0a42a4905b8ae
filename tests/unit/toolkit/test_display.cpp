/*
 * Gives toolkit tests a display of their own and drives the GTK main loop from inside a test. The
 * display has to be up before the helpers that touch widgets or windows. Waiting is done by
 * polling a condition between single loop iterations, so a test keeps control and a watchdog can
 * end it.
 */
#include "tests/unit/toolkit/test_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/processes/xvfb.h"
#include "toolkit/application.h"

// Last: the X headers' macros would clash with the names above.
#include <gdk/gdkx.h>

void UseTestDisplay() {
  static std::unique_ptr<e2e::Xvfb> server;
  if (server) return;
  server = std::make_unique<e2e::Xvfb>(e2e::XvfbOptions{.width = 800, .height = 600, .dpi = 96});
  // Must precede InitializeToolkit, since GTK picks its display from the environment when it
  // starts.
  setenv("DISPLAY", server->Name().c_str(), 1);
  int argc = 1;
  static char name[] = "toolkit_tests";
  static char* args[] = {name, nullptr};
  char** argv = args;
  InitializeToolkit(argc, argv);
}

bool RunLoopUntil(const std::function<bool()>& done, int watchdogMs) {
  // Monotonic time is in microseconds: 5000 ms becomes 5,000,000.
  const gint64 end = g_get_monotonic_time() + watchdogMs * 1000LL;
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    // FALSE keeps the iteration from blocking, so the deadline is still checked when no event
    // arrives.
    if (!gtk_main_iteration_do(FALSE)) continue;
  }
  return true;
}

void RunLoopUntilSettled() {
  const bool settled = RunLoopUntil([] {
    if (gtk_events_pending()) return false;
    gdk_window_process_all_updates();
    gdk_flush();  // waits until the display has done every request
    // Painting and the flush may have brought in new events; if so, the loop handles them and
    // tries again.
    return !gtk_events_pending();
  });
  if (!settled) ADD_FAILURE() << "the main loop did not settle within 5 s";
}

GtkMessageDialog* OpenMessageBox() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkMessageDialog* box = nullptr;
  for (GList* item = toplevels; item; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      box = GTK_MESSAGE_DIALOG(item->data);
    }
  }
  g_list_free(toplevels);
  return box;
}

void ClickBoxButton(GtkMessageDialog* box, const std::string& label) {
  GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(box))));
  GtkButton* found = nullptr;
  for (GList* item = buttons; item; item = item->next) {
    if (GTK_IS_BUTTON(item->data) && gtk_button_get_label(GTK_BUTTON(item->data)) == label) {
      found = GTK_BUTTON(item->data);
    }
  }
  // Frees only the list, not the buttons, and comes before the assertion because a failed
  // ASSERT_NE returns at once.
  g_list_free(buttons);
  ASSERT_NE(found, nullptr) << "no button " << label;
  gtk_button_clicked(found);
}

void WhenMessageBoxOpens(std::function<void(GtkMessageDialog*)> act) {
  // On the heap because the timer outlives this call; the callback deletes it after its single
  // use.
  auto* pending = new std::function<void(GtkMessageDialog*)>(std::move(act));
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* action = static_cast<std::function<void(GtkMessageDialog*)>*>(data);
        GtkMessageDialog* box = OpenMessageBox();
        // A dialog can be visible before it is mapped, so polling goes on every 20 ms until both
        // hold.
        if (!box || !gtk_widget_get_mapped(GTK_WIDGET(box))) return G_SOURCE_CONTINUE;
        (*action)(box);
        delete action;
        return G_SOURCE_REMOVE;
      },
      pending);
}

void ClearToBackground(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  // Zero width and height extend the area to the window's far edges.
  XClearArea(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), 0, 0, 0, 0, False);
}
