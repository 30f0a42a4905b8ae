#pragma once
// An RGB picture in memory: what a test writes as a slide and what it reads
// back from the screen.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

// Each channel within tolerance (JPEG and resampling are not exact).
bool Near(const Rgb& a, const Rgb& b, int tolerance);

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

class RgbImage {
 public:
  RgbImage() = default;
  RgbImage(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb c);
  void FillRect(int x, int y, int width, int height, Rgb c);

  // How many pixels of the rectangle are within tolerance of c.
  int Count(int x, int y, int width, int height, Rgb c, int tolerance = 0) const;

  // For looking at a failure: writes an 8-bit RGB PNG.
  void SavePng(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

// A picture with alpha, as read from a PNG file.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const;
  Rgba& at(int x, int y);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgba> pixels_;
};

// Reads any PNG as 8-bit RGBA.
RgbaImage ReadPng(const std::string& path);

// A picture of width x height split into columns x rows equal blocks, the
// colours taken from the list in reading order (and repeated).
RgbImage Blocks(int width, int height, int columns, int rows, const std::vector<Rgb>& colours);

// Writes a baseline JPEG with libjpeg.
void WriteJpeg(const std::string& path, const RgbImage& picture, int quality = 92);
// Writes a progressive JPEG of one colour, row by row, so that a large one
// needs no picture of its size in memory.
void WriteSolidProgressiveJpeg(const std::string& path, int width, int height, Rgb colour, int quality = 90);

// Where a test leaves pictures for a person to look at after a failure:
// <build>/e2e-artifacts/<suite>.<test>-<name>.png. Returns the path.
std::string SaveArtifact(const RgbImage& picture, const std::string& name);

}  // namespace e2e
