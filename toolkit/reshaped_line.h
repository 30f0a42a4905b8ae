#pragma once
// A label's one line of text, shaped again for a new caption without being
// laid out again: what a clock needs every second.
//
// Laying out a line means splitting it into runs by script, direction and
// font, finding where it may break, shaping each run and measuring the
// line. When a layout of plain printable ASCII came out as one run, another
// text made only of the characters seen in such runs, with letters in it
// exactly when the run had a script (digits and signs alone have none),
// comes out as one run with the same font, direction and script; so
// shaping it alone gives the glyphs the layout would give, and the line's
// height and baseline are the font's. Anything else goes back to a full
// layout.

#include <bitset>
#include <memory>
#include <string_view>

#include "toolkit/text_layout.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

class ReshapedLine {
 public:
  // The line of `layout` when it is one run of printable ASCII without
  // attributes; null otherwise.
  static std::unique_ptr<ReshapedLine> Capture(PangoLayout* layout);
  ~ReshapedLine();
  ReshapedLine(const ReshapedLine&) = delete;
  ReshapedLine& operator=(const ReshapedLine&) = delete;

  // Takes the characters of another layout of the same run kind as its own;
  // false when that layout's line is of another kind.
  bool Absorb(PangoLayout* layout);
  // Shapes `text` when every character of it has been seen and it is of
  // the run's script; false (and nothing changed) otherwise.
  bool Reshape(std::string_view text);

  // The size of the text last shaped, rounded as a layout's is.
  TextExtent Extent() const;
  // Draws the text last shaped with its top-left corner at the origin.
  void Draw(cairo_t* cr) const;

 private:
  struct Run;
  explicit ReshapedLine(std::unique_ptr<Run> run);

  std::unique_ptr<Run> run_;
  std::bitset<128> seen_;
};
