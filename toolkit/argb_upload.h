#pragma once
// Sending rows of premultiplied 32-bit ARGB (the bitmap's layout) into an X
// drawable of depth 32 that has the same layout, with no shared-memory
// buffer and no conversion on this side.

#include <X11/Xlib.h>

#include <cstdint>

// Rows firstRow .. firstRow + rowCount - 1 of the drawable, from
// width * rowCount pixels; `depth` is the drawable's (24 leaves the alpha
// byte out). False when Xlib refuses the image description;
// errors of the request itself come later, as X errors.
bool PutArgbRows(Display* display, Drawable drawable, GC gc, const std::uint32_t* pixels, int width, int firstRow,
                 int rowCount, int depth = 32);
