// The form's position, size and window state, and how the native window
// takes them.

#include <gtk/gtk.h>

#include <algorithm>

#include "toolkit/form.h"
#include "toolkit/screen.h"

void TForm::SetLeft(int left) {
  bounds_.Left = left;
  ApplyGeometry();
}

void TForm::SetTop(int top) {
  bounds_.Top = top;
  ApplyGeometry();
}

void TForm::SetWidth(int width) {
  bounds_.Width = width;
  ApplyGeometry();
}

void TForm::SetHeight(int height) {
  bounds_.Height = height;
  ApplyGeometry();
}

void TForm::SetWindowState(TWindowState state) {
  if (state == windowState_) return;
  windowState_ = state;
  if (!visible_) return;  // takes effect when the window is shown
  if (windowState_ == TWindowState::wsFullScreen) {
    gtk_window_fullscreen(GTK_WINDOW(Widget()));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(Widget()));
  }
  ApplyGeometry();
}

void TForm::ApplyGeometry() {
  if (!visible_) return;  // a hidden window is placed when it is shown
  GtkWindow* window = GTK_WINDOW(Widget());
  if (windowState_ == TWindowState::wsFullScreen) {
    // Window managers honour the full-screen state; without one, the window
    // covers the first monitor by its own position and size.
    const TRect monitor = Screen->FirstMonitor();
    gtk_window_move(window, monitor.Left, monitor.Top);
    gtk_window_set_default_size(window, monitor.Width, monitor.Height);
    gtk_window_resize(window, monitor.Width, monitor.Height);
    return;
  }
  int left = bounds_.Left;
  int top = bounds_.Top;
  if (position_ == TPosition::poScreenCenter) {
    left = (Screen->Width() - bounds_.Width) / 2;
    top = (Screen->Height() - bounds_.Height) / 2;
  }
  gtk_window_move(window, left, top);
  const int width = std::max(bounds_.Width, 1);
  const int height = std::max(bounds_.Height, 1);
  gtk_window_set_default_size(window, width, height);
  gtk_window_resize(window, width, height);
}
