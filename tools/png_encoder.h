#pragma once
// PNG files: 8-bit RGBA (colour type 6), not interlaced, no time stamp, so
// the same picture always gives the same bytes.

#include "rgba_image.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
