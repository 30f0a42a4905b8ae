#include "toolkit/modal_box.h"

#include "runtime/exceptions.h"
#include "toolkit/default_icons.h"
#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"
#include "toolkit/unmanaged_window.h"

namespace {

// A line of a box's text is cut after this many characters, and lines wrap
// inside a word too long for them: whatever a message holds, the box stays
// within the screen and is laid out at once.
constexpr std::size_t kLongestBoxLine = 512;
constexpr const char* kCutMark = "\u2026";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string WithLongLinesCut(const std::string& text) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char byte = text[i];
    if (byte == '\n') {
      characters = 0;
    } else if (StartsCharacter(byte) && ++characters > kLongestBoxLine) {
      shown += kCutMark;
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      characters = 0;
      shown += '\n';
      continue;
    }
    shown += byte;
  }
  return shown;
}

void WrapInsideWords(GtkMessageDialog* box) {
  GList* parts = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(box)));
  for (GList* part = parts; part; part = part->next) {
    if (GTK_IS_LABEL(part->data)) gtk_label_set_line_wrap_mode(GTK_LABEL(part->data), PANGO_WRAP_WORD_CHAR);
  }
  g_list_free(parts);
}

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
  // A box takes the application's icons; should they fail to decode, it
  // comes all the same.
  try {
    SettleDefaultIcons();
  } catch (const Exception& e) {
    WriteJournalLine(ProgramTitle(), "the application's icon could not be read: " + e.Message(),
                     JournalPriority::kWarning);
  }
  GtkWindow* owner = ActiveWindow();
  GtkWidget* box =
      gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", WithLongLinesCut(text).c_str());
  WrapInsideWords(GTK_MESSAGE_DIALOG(box));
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
  ShowAgainWhileUnmanaged(GTK_WINDOW(box));
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (owner && gtk_widget_get_visible(GTK_WIDGET(owner))) gtk_window_present(owner);
  return response;
}
