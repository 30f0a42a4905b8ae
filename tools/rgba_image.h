#pragma once
// A picture as straight (not premultiplied) 8-bit RGBA, rows top to bottom.

#include <cairo.h>

#include <cstdint>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  RgbaImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Copies an ARGB32 surface, undoing Cairo's premultiplied alpha.
RgbaImage FromArgbSurface(cairo_surface_t* surface);
