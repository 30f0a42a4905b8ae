/*
 * Packs one or more pictures into a single ICO file held in memory. EncodeIco first turns each
 * picture into its own block of bytes, as a PNG or through EncodeIcoBitmap, because the directory
 * written next needs the size of each block. The blocks then follow in the order of their entries.
 * All header numbers go through the Put helpers, which append the low byte first, so the order of
 * the calls is the file layout.
 */
#include "ico_encoder.h"

#include <stdexcept>

#include "png_encoder.h"

namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
// Four single bytes, two 16-bit and two 32-bit fields: 4 + 4 + 8 = 16. The offsets in EncodeIco
// hold only while this matches what it writes per entry.
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;

void PutU8(std::vector<std::uint8_t>& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); }

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
  PutU8(out, value & 0xff);
  PutU8(out, (value >> 8) & 0xff);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xffff);
  PutU16(out, value >> 16);
}

// The directory stores sides up to 255; 0 stands for 256.
unsigned DirectorySide(int side) {
  if (side < 1 || side > 256) throw std::invalid_argument("an icon side must be 1 to 256 pixels");
  return side == 256 ? 0u : static_cast<unsigned>(side);
}

}  // namespace

std::vector<std::uint8_t> EncodeIcoBitmap(const RgbaImage& picture) {
  // One bit a pixel, rounded up to whole 4-byte units: width 48 gives 79 / 32 = 2 units, so 8
  // bytes of which 6 carry pixels.
  const std::size_t mask_row_bytes = (static_cast<std::size_t>(picture.width) + 31) / 32 * 4;
  const std::size_t pixel_bytes = static_cast<std::size_t>(picture.width) * picture.height * 4;
  const std::size_t mask_bytes = mask_row_bytes * picture.height;

  std::vector<std::uint8_t> out;
  out.reserve(kInfoHeaderSize + pixel_bytes + mask_bytes);
  PutU32(out, kInfoHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(picture.width));
  PutU32(out, static_cast<std::uint32_t>(picture.height * 2));  // colour rows and mask rows
  PutU16(out, 1);                                               // planes
  PutU16(out, 32);                                              // bits per pixel
  PutU32(out, 0);                                               // uncompressed
  PutU32(out, static_cast<std::uint32_t>(pixel_bytes + mask_bytes));
  PutU32(out, 0);  // horizontal resolution: unspecified
  PutU32(out, 0);  // vertical resolution: unspecified
  PutU32(out, 0);  // palette colours
  PutU32(out, 0);  // important colours

  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row_bytes, 0);
    for (int x = 0; x < picture.width; ++x) {
      // The leftmost pixel takes the highest bit, so x = 10 sets 0x20 in byte 1. Partly
      // transparent pixels stay unmasked and keep their alpha byte.
      if (picture.Pixel(x, y)[3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<std::uint8_t> EncodeIco(std::span<const IcoImage> images) {
  if (images.empty()) throw std::invalid_argument("an icon needs at least one image");
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const IcoImage& image : images) {
    blobs.push_back(image.as_png ? EncodePng(image.picture) : EncodeIcoBitmap(image.picture));
  }

  std::vector<std::uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // type: icon
  PutU16(out, static_cast<unsigned>(images.size()));
  // Image data starts right after the directory: with two images the first block lies at 6 + 2 *
  // 16 = 38.
  std::size_t offset = kDirectoryHeaderSize + kDirectoryEntrySize * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    PutU8(out, DirectorySide(images[i].picture.width));
    PutU8(out, DirectorySide(images[i].picture.height));
    PutU8(out, 0);    // no palette
    PutU8(out, 0);    // reserved
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits per pixel
    PutU32(out, static_cast<std::uint32_t>(blobs[i].size()));
    PutU32(out, static_cast<std::uint32_t>(offset));
    offset += blobs[i].size();
  }
  for (const auto& blob : blobs) out.insert(out.end(), blob.begin(), blob.end());
  return out;
}
