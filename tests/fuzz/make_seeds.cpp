// Writes the generated part of the fuzz targets' seed corpora: small
// pictures of every kind the decoders meet, and texts of every form the
// readers take. scripts/fuzz adds the test fixtures and the stored
// description beside them.
//
//   fuzz_make_seeds DIRECTORY    writes DIRECTORY/<target>/<seed>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/imaging/test_pictures.h"

namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::JpegOptions;

// Replaces a seed left by an earlier run. Binary mode keeps the bytes as they are given.
void Write(const fs::path& directory, const std::string& name, const Bytes& bytes) {
  fs::create_directories(directory);
  std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Colours that change across the picture, so that every block holds data.
void Gradient(int x, int y, unsigned char* samples, int components) {
  // The sum wraps at 256: at x = 19, y = 0 the second component is 247 + 50 = 297, stored as 41.
  for (int c = 0; c < components; ++c) samples[c] = static_cast<unsigned char>(x * 13 + y * 7 + c * 50);
}

void WriteJpegSeeds(const fs::path& directory) {
  auto rgb = [](int x, int y, unsigned char* s) { Gradient(x, y, s, 3); };
  auto gray = [](int x, int y, unsigned char* s) { Gradient(x, y, s, 1); };
  auto cmyk = [](int x, int y, unsigned char* s) { Gradient(x, y, s, 4); };
  // 17 rows are not a multiple of the 8-row block, so the last row of blocks is only partly
  // covered by the picture.
  Write(directory, "baseline.jpg", test::EncodeJpeg(JpegOptions().Sized(24, 17), rgb));
  Write(directory, "progressive.jpg", test::EncodeJpeg(JpegOptions().Sized(24, 17).Progressive(), rgb));
  Write(directory, "grayscale.jpg", test::EncodeJpeg(JpegOptions().Sized(20, 9).From(JCS_GRAYSCALE), gray));
  Write(directory, "cmyk-adobe.jpg", test::EncodeJpeg(JpegOptions().Sized(16, 16).From(JCS_CMYK), cmyk));
  Write(directory, "ycck.jpg", test::EncodeJpeg(JpegOptions().Sized(16, 16).From(JCS_CMYK).StoredAs(JCS_YCCK), cmyk));
  Write(directory, "restart.jpg", test::EncodeJpeg(JpegOptions().Sized(40, 40).RestartEvery(1), rgb));
  // Exceeds the 97x61 box of picture_loads.cpp both ways, so it takes the resampling path; the
  // other sizes passed to Sized here fit inside that box.
  Write(directory, "larger-than-screen.jpg", test::EncodeJpeg(JpegOptions().Sized(130, 70).Progressive(), rgb));
  Write(directory, "arithmetic.jpg", test::EncodeJpeg(JpegOptions().Sized(16, 16).Arithmetic(), rgb));
  Write(directory, "exif.jpg",
        test::EncodeJpeg(JpegOptions().Sized(8, 8).Marker(JPEG_APP0 + 1, Text("Exif\0\0MM\0*")), rgb));
  Write(directory, "bad-progression.jpg", test::BadProgressionJpeg());
}

void WritePngSeeds(const fs::path& directory) {
  // Builds unfiltered rows of width * bytesPerPixel bytes, with values that differ along and
  // between rows.
  auto rows = [](int width, int height, int bytesPerPixel) {
    std::vector<Bytes> all;
    for (int y = 0; y < height; ++y) {
      Bytes row(static_cast<std::size_t>(width * bytesPerPixel));
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 11 + y * 5);
      all.push_back(row);
    }
    return all;
  };
  Write(directory, "rgba.png", test::EncodePng({12, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8}, rows(12, 7, 4)));
  // Three samples of two bytes each make 6 bytes per pixel.
  Write(directory, "rgb16.png", test::EncodePng({9, 5, PNG_COLOR_TYPE_RGB, 16}, rows(9, 5, 6)));
  // 16 pixels of 2 bits pack into 4 bytes, so the row helper is given a width of 4 and not 16.
  Write(directory, "gray2.png", test::EncodePng({16, 4, PNG_COLOR_TYPE_GRAY, 2}, rows(4, 4, 1)));
  test::PngOptions palette(8, 8, PNG_COLOR_TYPE_PALETTE, 4);
  palette.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  // Covers three of the four palette entries; PNG treats an entry without an alpha value as
  // opaque.
  palette.paletteAlpha = {255, 128, 0};
  std::vector<Bytes> paletteRows;
  // Two 4-bit indices per byte, high half first: 0, 1, 2, 0, 1, 2, 0, 0. All stay below the
  // palette's four entries.
  for (int y = 0; y < 8; ++y) paletteRows.push_back(Bytes{0x01, 0x20, 0x12, 0x00});
  Write(directory, "palette.png", test::EncodePng(palette, paletteRows));
}

// Seeds are numbered from 1 by position, so inserting a text in the middle renames those after it.
void WriteTexts(const fs::path& directory, const std::vector<std::string>& texts) {
  int n = 0;
  for (const std::string& text : texts) Write(directory, "seed-" + std::to_string(++n), Text(text));
}

}  // namespace

// The subdirectory names must match the targets that are to read them.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds DIRECTORY\n");
    return 2;
  }
  const fs::path out = argv[1];
  WriteJpegSeeds(out / "jpeg_picture");
  WritePngSeeds(out / "png_picture");
  using namespace std::string_literals;
  // Covers each prefix, the edges of the 64-bit ranges and malformed texts. " \t-$3A98" combines
  // blanks, sign and prefix and means -15000; the 256 ones are one character over the length the
  // model in str_to_int_fuzz.cpp accepts. The s suffix keeps the characters after an embedded
  // zero.
  WriteTexts(out / "str_to_int", {"15000", "+15000", " \t-$3A98", "0x3a98", "X7f", "%1011", "&777",
                                  "9223372036854775807", "-9223372036854775808", "$FFFFFFFFFFFFFFFF", "4294967296",
                                  "12\0garbage"s, "", "0x", "1.5", std::string(256, '1')});
  // "500\r\nrest" must stop at the carriage return, and the last text has a zero byte and 0x1a
  // inside its first line, which neither may end.
  WriteTexts(out / "first_line", {"1.2.3\n", "500\r\nrest", "\n", "", "no end", "a\0b\x1a\rc"s});
  return 0;
}
