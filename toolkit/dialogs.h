#pragma once
// Modal message boxes. While one is open the event loop runs inside its
// wait: timers tick and windows repaint; key presses go to the box.

#include <string>

// An information box with one OK button and an empty title; the text is
// shown literally. Returns when the box is closed.
void ShowMessage(const std::string& text);
