// A small GTK 2 program with known behaviour, for proving the end-to-end
// harness against something whose every property the test knows.
//
//   standin window      a borderless full-screen window titled
//                       "Stand-in | 1" with a 32 x 28 icon, a blank pointer
//                       and a red background; a green 100 x 50 box at
//                       (10, 10) shows the arrow. A key that types a
//                       character prints "key N" (N its code) and ends with 0.
//   standin message TEXT   an information box with TEXT and an OK button;
//                       prints "closed" when it closes and ends with 3.
//   standin monitors    prints "monitors N" and each "monitor X Y W H".
//   standin fault KIND  commits a fault that a sanitized build reports:
//                       "overflow" reads past a heap block, "leak" loses
//                       one, "undefined" overflows a signed integer; then
//                       ends with 0.

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBoxLeft = 10, kBoxTop = 10, kBoxWidth = 100, kBoxHeight = 50;

GdkCursor* blankCursor = nullptr;
GdkCursor* arrowCursor = nullptr;

gboolean OnExpose(GtkWidget* widget, GdkEventExpose*, gpointer) {
  cairo_t* cr = gdk_cairo_create(widget->window);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_rectangle(cr, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
  cairo_fill(cr);
  cairo_destroy(cr);
  return TRUE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
  const bool inBox =
      event->x >= kBoxLeft && event->x < kBoxLeft + kBoxWidth && event->y >= kBoxTop && event->y < kBoxTop + kBoxHeight;
  gdk_window_set_cursor(widget->window, inBox ? arrowCursor : blankCursor);
  return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer) {
  const guint32 code = gdk_keyval_to_unicode(event->keyval);
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  if (code == 0 && event->keyval != GDK_Return && event->keyval != GDK_KP_Enter && event->keyval != GDK_Escape &&
      event->keyval != GDK_BackSpace)
    return FALSE;
  guint32 typed = code;
  if (event->keyval == GDK_Return || event->keyval == GDK_KP_Enter) typed = 13;
  if (event->keyval == GDK_Escape) typed = 27;
  if (event->keyval == GDK_BackSpace) typed = 8;
  if (control && typed >= 'a' && typed <= 'z') typed = typed - 'a' + 1;
  std::printf("key %u\n", typed);
  std::fflush(stdout);
  gtk_main_quit();
  return TRUE;
}

GdkPixbuf* MakeIcon() {
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 28);
  gdk_pixbuf_fill(icon, 0x0081b1ff);
  return icon;
}

int RunWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Stand-in | 1");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GdkPixbuf* icon = MakeIcon();
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  g_object_unref(icon);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(window, "expose-event", G_CALLBACK(OnExpose), nullptr);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(OnMotion), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GdkScreen* screen = gdk_screen_get_default();
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen, 0, &monitor);
  gtk_window_move(GTK_WINDOW(window), monitor.x, monitor.y);
  gtk_window_resize(GTK_WINDOW(window), monitor.width, monitor.height);
  gtk_window_fullscreen(GTK_WINDOW(window));
  gtk_widget_realize(window);

  blankCursor = gdk_cursor_new(GDK_BLANK_CURSOR);
  arrowCursor = gdk_cursor_new(GDK_LEFT_PTR);
  gdk_window_set_cursor(window->window, blankCursor);
  gtk_widget_show(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}

int RunMessage(const char* text) {
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  std::printf("closed\n");
  std::fflush(stdout);
  return 3;
}

int RunMonitors() {
  GdkScreen* screen = gdk_screen_get_default();
  const int count = gdk_screen_get_n_monitors(screen);
  std::printf("monitors %d\n", count);
  for (int i = 0; i < count; ++i) {
    GdkRectangle r;
    gdk_screen_get_monitor_geometry(screen, i, &r);
    std::printf("monitor %d %d %d %d\n", r.x, r.y, r.width, r.height);
  }
  return 0;
}

// The values go through volatile objects so that the compiler cannot see
// the fault and leave it out.
int RunFault(const char* kind) {
  if (std::strcmp(kind, "overflow") == 0) {
    char* volatile block = static_cast<char*>(std::malloc(8));
    volatile std::size_t past = 8;
    std::printf("%d\n", block[past]);
    std::free(block);
  } else if (std::strcmp(kind, "leak") == 0) {
    [[maybe_unused]] void* volatile lost = std::malloc(4096);
    lost = nullptr;
  } else if (std::strcmp(kind, "undefined") == 0) {
    volatile int largest = 2147483647;
    std::printf("%d\n", largest + 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "fault") == 0) return RunFault(argv[2]);
  gtk_init(&argc, &argv);
  if (argc == 2 && std::strcmp(argv[1], "window") == 0) return RunWindow();
  if (argc == 3 && std::strcmp(argv[1], "message") == 0) return RunMessage(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) return RunMonitors();
  std::fprintf(stderr, "usage: standin window | message TEXT | monitors | fault KIND\n");
  return 2;
}
