#pragma once
// ICO files written by hand: each image either as a 32-bit bitmap with its
// 1-bit AND mask, or as an embedded PNG (the way 256-pixel images are kept).

#include <cstdint>
#include <span>
#include <vector>

#include "rgba_image.h"

struct IcoImage {
  RgbaImage picture;
  bool as_png = false;
};

std::vector<std::uint8_t> EncodeIco(std::span<const IcoImage> images);

// The bitmap form of one image: BITMAPINFOHEADER with doubled height,
// bottom-up BGRA rows, then the AND mask (1 = transparent), rows padded to 32 bits.
std::vector<std::uint8_t> EncodeIcoBitmap(const RgbaImage& picture);
