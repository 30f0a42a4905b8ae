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
  GtkWidget* box = gtk_message_dialog_new(ActiveWindow(), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                          "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  for (const BoxButton& button : buttons) {
    gtk_dialog_add_button(GTK_DIALOG(box), button.label, button.response);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(box), defaultResponse);
  if (GtkWidget* defaultButton = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), defaultResponse)) {
    gtk_widget_grab_focus(defaultButton);
  }
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return response;
}
