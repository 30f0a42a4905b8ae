#include "png_encoder.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace {

// png_image holds a libpng state until freed; it is freed on every path.
struct PngImageGuard {
  png_image* image;
  ~PngImageGuard() { png_image_free(image); }
};

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGBA;
  PngImageGuard guard{&info};

  const png_int_32 stride = image.width * 4;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.rgba.data(), stride, nullptr)) {
    throw std::runtime_error("cannot encode PNG: " + std::string(info.message));
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, image.rgba.data(), stride, nullptr)) {
    throw std::runtime_error("cannot encode PNG: " + std::string(info.message));
  }
  bytes.resize(size);
  return bytes;
}
