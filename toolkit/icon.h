#pragma once
// Decoding an icon file (ICO) into one picture per image it holds.

#include <span>
#include <vector>

#include "toolkit/gtk_handles.h"

typedef struct _GtkWindow GtkWindow;

// Every image of the icon file, in stored order; PNG-compressed images
// included. Raises when the data is not a readable icon.
std::vector<GObjectPtr<GdkPixbuf>> DecodeIcon(std::span<const unsigned char> ico);

// Gives the desktop every image of the icon file as the window's icons, or,
// for no window, as the icons of every window that has none of its own.
void SetWindowIcons(GtkWindow* window, std::span<const unsigned char> ico);
