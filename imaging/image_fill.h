#pragma once
// How an image fills its box: the size a picture is drawn at.

#include "imaging/bitmap.h"

struct FillRules {
  bool stretch = false;
  bool proportional = false;
};

// The drawn size of a picture of pw x ph in a box of bw x bh: scaled when
// Stretch is on, or Proportional is on and the picture sticks out of the
// box; Proportional keeps the aspect by integer division; otherwise the
// picture's own size. An empty picture draws as 0 x 0.
imaging::Size FillSize(int pw, int ph, int bw, int bh, FillRules rules);
