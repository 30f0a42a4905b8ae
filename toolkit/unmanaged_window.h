#pragma once
// A shown window that the window manager has not taken is shown again.
//
// Under XWayland a compositor can miss a new window for good: when XWayland
// hands over the window's first picture before the window manager has
// paired the X window with its Wayland surface, the compositor (wlroots
// 0.18, under Debian 13's cage, labwc and sway) maps the surface only at its
// next picture, which XWayland holds back until the first one is on the
// screen. The window stays unseen and never gets the keyboard, and the
// screen stays black. Shown again, the window gets a new surface and a new
// pairing.
//
// The window manager's list of the windows it manages (_NET_CLIENT_LIST) is
// the test: a window missing from it a second after it was shown is shown
// again, a few times at most. Without a window manager that keeps that list,
// nothing is done.

#include <gtk/gtk.h>

// Watches `window`, just shown, until the window manager lists it, it is
// hidden or destroyed, or it was shown again a few times.
void ShowAgainWhileUnmanaged(GtkWindow* window);
