#pragma once
// The operating system's logo: a rounded frame with a star in its top edge
// and the wordmark inside, as one silhouette shared by the logo and its shadow.

#include <cstdint>
#include <vector>

#include "rgba_image.h"

inline constexpr int kLogoWidth = 800;
inline constexpr int kLogoHeight = 260;

// Anti-aliased coverage of the logo, one byte a pixel, rows top to bottom.
std::vector<std::uint8_t> DrawLogoCoverage();

// White wherever the logo covers, with the coverage as alpha.
RgbaImage LogoPicture(const std::vector<std::uint8_t>& coverage);

// Black at 15 % wherever the logo covers at all: a hard-edged silhouette.
RgbaImage LogoShadow(const std::vector<std::uint8_t>& coverage);
