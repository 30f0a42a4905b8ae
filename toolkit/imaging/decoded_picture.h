#pragma once
// What a decoder gives back: the picture's size as stored, and its rendering
// at the size the owner asked for once it knew the stored size.

#include <functional>

#include "toolkit/imaging/bitmap.h"

namespace imaging {

// Asked once the stored size is known; a side of 0 or less keeps no pixels.
using DrawSizeFunction = std::function<Size(int sourceWidth, int sourceHeight)>;

struct DecodedPicture {
  Size source;  // 0 x 0 for an empty file
  Bitmap bitmap;
};

// A bitmap of the given size with its pixels allocated (empty for a side of
// 0 or less). `reusable` is taken as it is when it has that size, which
// saves allocating and clearing a screenful of pixels for every slide;
// otherwise it is released first. Its pixels are then overwritten.
Bitmap AllocateBitmap(Size size, Bitmap&& reusable = Bitmap{});

}  // namespace imaging
