#include "toolkit/modal_box.h"

namespace {

// The window that has the keyboard, if any: the box is placed over it.
GtkWindow* ActiveWindow() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* item = toplevels; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_window_is_active(window)) active = window;
  }
  g_list_free(toplevels);
  return active;
}

}  // namespace

int RunMessageBox(GtkMessageType kind, const std::string& title, const std::string& text,
                  const std::vector<BoxButton>& buttons, int defaultResponse) {
  GtkWindow* owner = ActiveWindow();
  GtkWidget* box = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  for (const BoxButton& button : buttons) {
    gtk_dialog_add_button(GTK_DIALOG(box), button.label, button.response);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(box), defaultResponse);
  if (GtkWidget* defaultButton = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), defaultResponse)) {
    gtk_widget_grab_focus(defaultButton);
  }
  // Without a window manager nobody gives a new window the keyboard:
  // presenting a shown window does (and asks the window manager when there
  // is one). When the box goes, the window it was over takes it back.
  gtk_widget_show(box);
  gtk_window_present(GTK_WINDOW(box));
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (owner && gtk_widget_get_visible(GTK_WIDGET(owner))) gtk_window_present(owner);
  return response;
}
