#pragma once
// Laying out a label's text: one Pango context for measuring and drawing,
// so a label's box always matches what is drawn in it.

#include <string>

#include "toolkit/graphics.h"
#include "toolkit/gtk_handles.h"

// A layout of the caption in the font; "&" markers are read when
// showAccelChar is on. The text is never read as markup.
GObjectPtr<PangoLayout> CreateTextLayout(const std::string& caption, const TFont& font, bool showAccelChar);
// Gives a layout another caption, read the same way, in the font it has.
void SetLayoutText(PangoLayout* layout, const std::string& caption, bool showAccelChar);

// The logical size of a layout in whole pixels: the width of the whole text,
// blanks at either end included, and the line height.
struct TextExtent {
  int width = 0;
  int height = 0;
};
TextExtent MeasureTextLayout(PangoLayout* layout);

// Makes the labels' font map now: Pango then reads the font library's
// configuration and caches on a thread of its own, while the caller goes
// on, instead of at the first layout's measuring. On the GUI thread.
void PrepareFontLibrary();
