/*
 * Allocates a bitmap's pixels, widening both sides to size_t before multiplying so that a large
 * area cannot overflow int.
 */
#include "toolkit/imaging/decoded_picture.h"

#include <cstddef>

namespace imaging {

Bitmap AllocateBitmap(Size size) {
  Bitmap bitmap;
  if (size.width <= 0 || size.height <= 0) return bitmap;
  bitmap.width = size.width;
  bitmap.height = size.height;
  bitmap.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  return bitmap;
}

}  // namespace imaging
