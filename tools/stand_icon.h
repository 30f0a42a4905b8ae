#pragma once
// The program's icon: a presentation screen on a stand, a white board in a
// blue frame hanging from a bar, two legs below, on a transparent background.

#include "rgba_image.h"

// Drawn for a 32 x 28 design and scaled to fit width x height, centred;
// edges are kept on whole pixels so the frame stays crisp at every size.
RgbaImage DrawStandIcon(int width, int height);
