/*
 * Turns a finished Cairo ARGB32 surface into straight RGBA, pixel by pixel, dividing the alpha
 * back out of each colour. Other surface formats are refused before any pixel is read.
 */
#include "rgba_image.h"

#include <cstring>
#include <stdexcept>

namespace {

std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  if (alpha == 0) return 0;
  // Adding half the divisor rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 =
  // 128.
  std::uint32_t value = (channel * 255 + alpha / 2) / alpha;
  // A channel above its alpha would exceed 255 and wrap round in 8 bits.
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

}  // namespace

RgbaImage FromArgbSurface(cairo_surface_t* surface) {
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    throw std::logic_error("FromArgbSurface needs an ARGB32 surface");
  }
  cairo_surface_flush(surface);
  RgbaImage image(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // ARGB32 is one native-endian 32-bit word per pixel.
      std::uint32_t word;
      // Copying the bytes avoids reading them through a pointer of another type.
      std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof word);
      const std::uint32_t alpha = word >> 24;
      std::uint8_t* out = image.Pixel(x, y);
      out[0] = Unpremultiply((word >> 16) & 0xff, alpha);
      out[1] = Unpremultiply((word >> 8) & 0xff, alpha);
      out[2] = Unpremultiply(word & 0xff, alpha);
      out[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return image;
}
