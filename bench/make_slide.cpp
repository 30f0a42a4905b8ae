// Writes a photo-like JPEG slide of any size without holding it in memory:
// smooth shading, textures at several scales, regions of their own colour
// with hard edges, and fine grain, so the decoder has the work a photograph
// gives it rather than flat colour.
//
//   bench_make_slide WIDTH HEIGHT baseline|progressive OUTPUT [VARIANT]
//
// A VARIANT other than 0 (the default) gives another picture of the same
// kind: other regions, tints and shading, so that two slides of one size can
// be told apart on the screen.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace {

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Sums of waves of several periods, tabled per column or row.
std::vector<int> Waves(int length, double phase, int amplitude) {
  std::vector<int> table(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    double v = std::sin(i / 700.0 + phase) + 0.5 * std::sin(i / 91.0 + 2 * phase) + 0.25 * std::sin(i / 13.0 + phase);
    table[static_cast<std::size_t>(i)] = static_cast<int>(v * amplitude / 1.75);
  }
  return table;
}

unsigned char Clamp(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT baseline|progressive OUTPUT [VARIANT]\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const bool progressive = std::strcmp(argv[3], "progressive") == 0;
  const int variant = argc == 6 ? std::atoi(argv[5]) : 0;
  FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr || width <= 0 || height <= 0) {
    std::perror(argv[4]);
    return 1;
  }

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.dct_method = JDCT_ISLOW;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);

  const double shift = 1.3 * variant;
  const std::uint32_t salt = Hash(static_cast<std::uint32_t>(variant));
  const std::vector<int> columns[3] = {Waves(width, 0.3 + shift, 60), Waves(width, 1.7 + shift, 50),
                                       Waves(width, 2.9 + shift, 70)};
  const std::vector<int> rows[3] = {Waves(height, 2.2 + shift, 50), Waves(height, 0.9 + shift, 60),
                                    Waves(height, 4.1 + shift, 40)};
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      // Regions of about 300 x 200 pixels with wavy edges, each its own tint.
      const std::uint32_t region = Hash(static_cast<std::uint32_t>((x + rows[0][y] * 2) / 300) * 7919u +
                                        static_cast<std::uint32_t>((y + columns[1][x] * 2) / 200) + salt);
      const int grain =
          static_cast<int>(Hash(static_cast<std::uint32_t>(y) * 65537u + static_cast<std::uint32_t>(x)) % 25) - 12;
      for (int c = 0; c < 3; ++c) {
        const int tint = static_cast<int>(region >> (c * 8) & 0x7F) - 64;
        row[static_cast<std::size_t>(x) * 3 + c] = Clamp(128 + tint + columns[c][x] + rows[c][y] + grain);
      }
    }
    JSAMPROW rows_out[] = {row.data()};
    jpeg_write_scanlines(&info, rows_out, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0 ? 0 : 1;
}
