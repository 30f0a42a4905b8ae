#pragma once
// Decoding an icon file (ICO) into one picture per image it holds.

#include <span>
#include <vector>

#include "toolkit/gtk_handles.h"

// Every image of the icon file, in stored order; PNG-compressed images
// included. Raises when the data is not a readable icon.
std::vector<GObjectPtr<GdkPixbuf>> DecodeIcon(std::span<const unsigned char> ico);
