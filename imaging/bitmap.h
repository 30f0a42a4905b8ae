#pragma once
// Decoded pixels, ready to draw.

#include <cstdint>
#include <vector>

namespace imaging {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Premultiplied ARGB in native 32-bit words, rows without padding: the
// layout of a Cairo ARGB32 image surface whose stride is width * 4.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return width == 0 || height == 0; }
};

}  // namespace imaging
