#include "png_encoder.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace {

// The write state lives until this goes, on every path.
struct PngWriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteGuard() { png_destroy_write_struct(&png, &info); }
};

[[noreturn]] void RaiseError(png_structp, png_const_charp message) {
  throw std::runtime_error("cannot encode PNG: " + std::string(message));
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> bytes;
  PngWriteGuard guard;
  guard.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &RaiseError, nullptr);
  if (!guard.png) throw std::runtime_error("cannot encode PNG: out of memory");
  guard.info = png_create_info_struct(guard.png);
  if (!guard.info) throw std::runtime_error("cannot encode PNG: out of memory");
  png_set_write_fn(guard.png, &bytes, &AppendBytes, &NoFlush);
  png_set_IHDR(guard.png, guard.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rows stored as they are: a reader has no filter to undo, which halves
  // the time the program spends decoding its own pictures at start; for
  // these flat drawings the files come out about as large.
  png_set_filter(guard.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(guard.png, 9);
  png_write_info(guard.png, guard.info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    png_write_row(guard.png, image.rgba.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(guard.png, nullptr);
  return bytes;
}
