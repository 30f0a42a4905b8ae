#pragma once
// The icons of every window that has none of its own (the application's).
// The main window has its own, so they are decoded only when a window that
// needs them comes: a window without icons of its own, or a message box.
// Nothing of them then stands between the program's start and its first
// picture.

#include <span>

// Keeps `ico` for the settling; it must outlive the program's windows (a
// stored resource does). Icons set before stay until the settling.
void KeepDefaultIcons(std::span<const unsigned char> ico);

// Decodes the icons kept and gives every image to the desktop as the icons
// of every window that has none of its own; does nothing when none are
// kept, or once they are in. Raises when they cannot be decoded; they are
// then dropped, and the error is raised once.
void SettleDefaultIcons();
