#pragma once
// A private X server for the tests that need a display, and helpers to run
// the main loop and work the message boxes from inside the test.

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "tests/processes/xvfb.h"  // for a test that needs a server of other size

// Starts this process's X server (800 x 600, 96 pixels per inch) and the
// toolkit on it, once.
void UseTestDisplay();

// Runs the main loop until `done` holds; false when the watchdog fired first.
bool RunLoopUntil(const std::function<bool()>& done, int watchdogMs = 5000);
// Runs the main loop until nothing is left to do: every event handled, every
// repaint GDK has due painted, and the display through with all of it (and
// with the events it sends back).
void RunLoopUntilSettled();

// Has the display fill the whole window with the window's background, as
// it does where it uncovers the window; no expose follows.
void ClearToBackground(GtkWidget* widget);

// The message box that is open, or null.
GtkMessageDialog* OpenMessageBox();
// Clicks the box's button with that label or stock id.
void ClickBoxButton(GtkMessageDialog* box, const std::string& label);
// Once a message box is open, hands it to `act` (from the main loop).
void WhenMessageBoxOpens(std::function<void(GtkMessageDialog*)> act);
