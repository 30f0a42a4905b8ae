#pragma once
// Independent readers for the committed pictures: PNG through libpng, ICO
// parsed by hand, so the checks do not trust the code that wrote them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::vector<std::uint8_t> ReadResourceFile(const std::string& name);

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
};
// The IHDR fields; throws when the bytes do not start like a PNG.
PngHeader ReadPngHeader(std::span<const std::uint8_t> bytes);
bool LooksLikePng(std::span<const std::uint8_t> bytes);

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};
Pixels DecodePng(std::span<const std::uint8_t> bytes);

struct IcoEntry {
  int width = 0, height = 0;  // the directory's 0 read as 256
  int colours = 0, reserved = 0, planes = 0, bit_count = 0;
  std::uint32_t size = 0, offset = 0;
};
struct IcoFile {
  int reserved = 0, type = 0;
  std::vector<IcoEntry> entries;
};
// The directory; throws when an entry points outside the file.
IcoFile ReadIcoDirectory(std::span<const std::uint8_t> bytes);

std::span<const std::uint8_t> EntryBytes(std::span<const std::uint8_t> file, const IcoEntry& entry);

struct IcoBitmap {
  std::uint32_t header_size = 0;
  std::int32_t width = 0, height_field = 0;
  int planes = 0, bit_count = 0;
  std::uint32_t compression = 0;
  Pixels pixels;
  std::vector<bool> transparent_in_mask;  // the AND mask, top to bottom
};
// A 32-bit bitmap entry with its AND mask; throws on a short or odd entry.
IcoBitmap DecodeIcoBitmap(std::span<const std::uint8_t> entry);
