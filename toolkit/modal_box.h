#pragma once
// A modal GTK message box, centred, its text shown literally, except that
// a line longer than 512 characters is cut there with an ellipsis; the text
// wraps, inside words too, so the box is never wider than the screen. The
// event loop runs inside its wait; key presses go to the box.

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct BoxButton {
  const char* label;  // a stock id or a plain label
  int response;
};

// Shows the box until it is closed; returns the response of the button
// used, or GTK_RESPONSE_DELETE_EVENT for Escape and the window manager's close.
int RunMessageBox(GtkMessageType kind, const std::string& title, const std::string& text,
                  const std::vector<BoxButton>& buttons, int defaultResponse);
