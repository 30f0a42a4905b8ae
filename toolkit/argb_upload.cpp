/*
 * Describes the caller's pixels in an XImage on the stack and has Xlib send them, so no image is
 * allocated or freed here.
 */
#include "toolkit/argb_upload.h"

#include <X11/Xutil.h>

#include <bit>

bool PutArgbRows(Display* display, Drawable drawable, GC gc, const std::uint32_t* pixels, int width, int firstRow,
                 int rowCount, int depth) {
  XImage image{};
  image.width = width;
  image.height = rowCount;
  image.format = ZPixmap;
  // X reads the bytes; it never writes them.
  image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels));
  // The pixels are native 32-bit words; Xlib swaps bytes when the server's order differs.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = depth;
  image.bytes_per_line = width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0x00FF00;
  image.blue_mask = 0x0000FF;
  if (XInitImage(&image) == 0) return false;
  // The source starts at row 0: pixels points at the data for firstRow, not the drawable's top.
  XPutImage(display, drawable, gc, &image, 0, 0, 0, firstRow, static_cast<unsigned>(width),
            static_cast<unsigned>(rowCount));
  return true;
}
