#pragma once
// Pictures made by the tests themselves: JPEG through the real encoder, PNG
// through libpng, plus a scratch directory that removes itself.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "imaging/bitmap.h"

namespace test {

using Bytes = std::vector<unsigned char>;
// Fills the samples of pixel (x, y), one per component.
using PixelFunction = std::function<void(int x, int y, unsigned char* samples)>;

// Chained setters: JpegOptions().Sized(40, 30).Progressive().
struct JpegOptions {
  JpegOptions& Sized(int w, int h) {
    width = w;
    height = h;
    return *this;
  }
  JpegOptions& From(J_COLOR_SPACE space) {
    input = space;
    return *this;
  }
  JpegOptions& StoredAs(J_COLOR_SPACE space) {
    stored = space;
    return *this;
  }
  JpegOptions& AdobeMarker(bool write) {
    adobeMarker = write;
    return *this;
  }
  JpegOptions& Progressive() {
    progressive = true;
    return *this;
  }
  JpegOptions& Arithmetic() {
    arithmetic = true;
    return *this;
  }
  JpegOptions& RestartEvery(int rows) {
    restartRows = rows;
    return *this;
  }
  JpegOptions& Marker(int code, std::vector<unsigned char> payload) {
    markers.emplace_back(code, std::move(payload));
    return *this;
  }

  int width = 16;
  int height = 16;
  J_COLOR_SPACE input = JCS_RGB;        // what PixelFunction gives
  std::optional<J_COLOR_SPACE> stored;  // colour space in the file, else the encoder's choice
  std::optional<bool> adobeMarker;      // else the encoder's choice
  bool progressive = false;
  bool arithmetic = false;
  int quality = 95;
  int restartRows = 0;                         // a restart marker after every this many rows of blocks; 0: none
  std::vector<std::pair<int, Bytes>> markers;  // written after the frame header, e.g. APP1
};

Bytes EncodeJpeg(const JpegOptions& options, const PixelFunction& pixel);
// A JPEG of one colour (samples as the input colour space has them).
Bytes SolidJpeg(const JpegOptions& options, std::vector<unsigned char> samples);

// Offset of the frame header's precision byte (after FF Cn and the length).
std::size_t FramePrecisionOffset(const Bytes& jpeg);
// Offset of the first byte of entropy-coded data after the first scan header.
std::size_t ScanDataOffset(const Bytes& jpeg);
// A progressive JPEG whose second scan asks for an impossible coefficient
// range: the header is sound, the decoder fails once decoding has begun.
Bytes BadProgressionJpeg();

struct PngOptions {
  PngOptions(int w, int h, int type, int depth) : width(w), height(h), colorType(type), bitDepth(depth) {}
  int width;
  int height;
  int colorType;  // PNG_COLOR_TYPE_...
  int bitDepth;
  std::vector<std::uint8_t> palette;  // RGB triples for palette pictures
  std::vector<std::uint8_t> paletteAlpha;
};
// Rows of raw samples as libpng takes them for the colour type and depth.
Bytes EncodePng(const PngOptions& options, const std::vector<Bytes>& rows);

// Channels of a bitmap word.
struct Argb {
  int a, r, g, b;
};
Argb At(const imaging::Bitmap& bitmap, int x, int y);
// Largest difference of any channel of any pixel; the sizes must match.
int MaxDifference(const imaging::Bitmap& one, const imaging::Bitmap& other);

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string path_;
};

}  // namespace test
