#pragma once
// What a decoder gives back: the picture's size as stored, and its rendering
// at the size the owner asked for once it knew the stored size.

#include <functional>

#include "imaging/bitmap.h"
#include "imaging/row_target.h"

namespace imaging {

// Asked once the stored size is known; a side of 0 or less keeps no pixels.
using DrawSizeFunction = std::function<Size(int sourceWidth, int sourceHeight)>;

// Where the rendering's rows go instead of the decoded picture's bitmap,
// asked once the draw size is known (never for a size without pixels); null
// keeps them in the bitmap. The target's extent is that size. `opaque`: every
// pixel of the rendering will have full alpha (a JPEG's always do).
using StreamFunction = std::function<RowTarget*(Size drawn, bool opaque)>;

struct DecodedPicture {
  Size source;    // 0 x 0 for an empty file
  Bitmap bitmap;  // empty when the rows were streamed
};

// A bitmap of the given size with its pixels allocated (empty for a side of
// 0 or less). `reusable` is taken as it is when it has that size, which
// saves allocating and clearing a screenful of pixels for every slide (a
// 1920 x 1080 slide's later loads into one picture: 9.2 ms instead of
// 16.2 ms, medians of 15 alternating runs of bench_load_slide; a streamed
// load has no bitmap to reuse); otherwise it is released first. Its pixels
// are then overwritten.
Bitmap AllocateBitmap(Size size, Bitmap&& reusable = Bitmap{});

// The target a decoder writes the rendering of `picture` into, for the
// time of the decode: the stream's when it gives one, else the picture's
// bitmap, allocated at the draw size (see AllocateBitmap).
class RenderingRows {
 public:
  RenderingRows(DecodedPicture& picture, Size drawn, bool opaque, const StreamFunction& stream, Bitmap&& reusable);
  RenderingRows(const RenderingRows&) = delete;
  RenderingRows& operator=(const RenderingRows&) = delete;

  RowTarget& Target() { return *target_; }

 private:
  BitmapRows bitmapRows_;
  RowTarget* target_;
};

}  // namespace imaging
