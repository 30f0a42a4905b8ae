#include "toolkit/form_native.h"

TForm::Native::Native(TForm* form) : window(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  // The form paints everything itself, into an off-screen buffer of its own
  // that it keeps: every paint draws there and then copies what it drew to
  // the window, so no layer is ever seen half drawn, and the display is
  // spared making and filling a screen-sized buffer for every paint, as
  // GTK's own double buffering would.
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_set_double_buffered(window, FALSE);
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK | GDK_EXPOSURE_MASK);
  g_signal_connect(window, "expose-event", G_CALLBACK(&Native::OnExpose), form);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&Native::OnKey), form);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(&Native::OnMotion), form);
  // The window lives as long as the form: a close request from the window
  // manager does not destroy it under the form's feet.
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

TForm::TForm(TComponent* owner) : TControlHost(owner), native_(std::make_unique<Native>(this)) {}

TForm::~TForm() {
  // Controls tell the form when they go, so they go while it still stands.
  DestroyComponents();
  gtk_widget_destroy(native_->window);
}

GtkWidget* TForm::Widget() const { return native_->window; }
