#pragma once
// PNG files: 8-bit RGBA (colour type 6), not interlaced, no time stamp, so
// the same picture always gives the same bytes.

#include <cstdint>
#include <vector>

#include "rgba_image.h"

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
