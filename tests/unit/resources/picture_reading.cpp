/*
 * Turns the bytes of PNG and ICO files into plain structures and RGBA pixels that tests can
 * compare. An ICO is read in steps: ReadIcoDirectory checks and lists the entries, EntryBytes cuts
 * one out of the same file, and DecodeIcoBitmap decodes it unless it is a PNG, which goes to
 * DecodePng. Malformed input ends in a std::runtime_error. The small integer readers do no bounds
 * checks, so lengths are tested before they are called.
 */
#include "picture_reading.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Little-endian, as ICO stores its numbers: the bytes 0x20 0x01 give 0x0120. The caller must have
// made sure that the bytes are there.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// PNG numbers are big-endian. The casts come before the shifts because a byte of 128 or more
// shifted left by 24 would not fit a signed int.
std::uint32_t BigU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

void Need(std::span<const std::uint8_t> bytes, std::size_t size, const char* what) {
  if (bytes.size() < size) throw std::runtime_error(std::string("too short for ") + what);
}

}  // namespace

// Throws when the file cannot be opened, while an empty file gives an empty vector.
std::vector<std::uint8_t> ReadResourceFile(const std::string& name) {
  const std::string path = std::string(VITRANA_SOURCE_DIR) + "/resources/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length is tested first, so short input gives false and is not read past its end.
  return bytes.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

PngHeader ReadPngHeader(std::span<const std::uint8_t> bytes) {
  // An 8-byte signature, then the first chunk: 4 bytes of length, 4 of type, 13 of data and 4 of
  // checksum, 33 in all.
  Need(bytes, 33, "a PNG header");
  if (!LooksLikePng(bytes)) throw std::runtime_error("no PNG signature");
  if (BigU32(bytes, 8) != 13 || !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    throw std::runtime_error("PNG does not start with IHDR");
  }
  // The IHDR data starts at offset 16. Bytes 26 and 27, the compression and filter methods, are
  // not returned.
  return {BigU32(bytes, 16), BigU32(bytes, 20), bytes[24], bytes[25], bytes[28]};
}

Pixels DecodePng(std::span<const std::uint8_t> bytes) {
  png_image image{};
  // libpng requires the version to be set, and the rest of the structure zeroed, before the read
  // begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error("libpng cannot read: " + std::string(image.message));
  }
  // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer size from it. A
  // picture of 800 by 260 needs 800 * 260 * 4 = 832000 bytes.
  image.format = PNG_FORMAT_RGBA;
  Pixels pixels;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows from the top down, which is the layout Pixels::At
  // relies on.
  if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("libpng cannot decode: " + std::string(image.message));
  }
  return pixels;
}

IcoFile ReadIcoDirectory(std::span<const std::uint8_t> bytes) {
  Need(bytes, 6, "an ICO header");
  IcoFile file;
  file.reserved = static_cast<int>(U16(bytes, 0));
  file.type = static_cast<int>(U16(bytes, 2));
  const std::size_t count = U16(bytes, 4);
  // One check covers the whole table before the loop reads it: six entries need 102 bytes.
  Need(bytes, 6 + 16 * count, "the ICO directory");
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    IcoEntry entry;
    // One byte cannot hold 256, so the format stores that size as 0.
    entry.width = bytes[at] == 0 ? 256 : bytes[at];
    entry.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    entry.colours = bytes[at + 2];
    entry.reserved = bytes[at + 3];
    entry.planes = static_cast<int>(U16(bytes, at + 4));
    entry.bit_count = static_cast<int>(U16(bytes, at + 6));
    entry.size = U32(bytes, at + 8);
    entry.offset = U32(bytes, at + 12);
    // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus size 0x20
    // would come out as 0x10 and pass.
    if (static_cast<std::uint64_t>(entry.offset) + entry.size > bytes.size()) {
      throw std::runtime_error("ICO entry runs past the end of the file");
    }
    file.entries.push_back(entry);
  }
  return file;
}

std::span<const std::uint8_t> EntryBytes(std::span<const std::uint8_t> file, const IcoEntry& entry) {
  // subspan does not check its range. The entry must come from ReadIcoDirectory on these same
  // bytes, which has already bounded it.
  return file.subspan(entry.offset, entry.size);
}

IcoBitmap DecodeIcoBitmap(std::span<const std::uint8_t> entry) {
  Need(entry, 40, "a bitmap header");
  IcoBitmap bitmap;
  bitmap.header_size = U32(entry, 0);
  bitmap.width = static_cast<std::int32_t>(U32(entry, 4));
  bitmap.height_field = static_cast<std::int32_t>(U32(entry, 8));
  bitmap.planes = static_cast<int>(U16(entry, 12));
  bitmap.bit_count = static_cast<int>(U16(entry, 14));
  bitmap.compression = U32(entry, 16);
  // The stored height covers picture and mask, so it must be even: 56 means 28 rows. A negative
  // height, which marks top-down bitmaps, is refused because the loop below assumes bottom-up
  // rows.
  if (bitmap.header_size != 40 || bitmap.bit_count != 32 || bitmap.width <= 0 || bitmap.height_field <= 0 ||
      bitmap.height_field % 2 != 0) {
    throw std::runtime_error("not a 32-bit icon bitmap");
  }
  const int width = bitmap.width, height = bitmap.height_field / 2;
  const std::size_t mask_row = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  // For 32 by 28 the mask starts at 40 + 3584 = 3624 and ends at 3736.
  const std::size_t colour_at = 40, mask_at = colour_at + static_cast<std::size_t>(width) * height * 4;
  Need(entry, mask_at + mask_row * height, "the pixels and mask");

  bitmap.pixels.width = width;
  bitmap.pixels.height = height;
  bitmap.pixels.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  bitmap.transparent_in_mask.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int stored_row = height - 1 - y;  // bottom-up
    for (int x = 0; x < width; ++x) {
      const std::size_t in = colour_at + (static_cast<std::size_t>(stored_row) * width + x) * 4;
      std::uint8_t* out = bitmap.pixels.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // The file stores blue, green, red, alpha; swapping the first and third bytes gives RGBA.
      out[0] = entry[in + 2];
      out[1] = entry[in + 1];
      out[2] = entry[in];
      out[3] = entry[in + 3];
      const std::uint8_t mask_byte = entry[mask_at + stored_row * mask_row + x / 8];
      // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted right by
      // 5. A set bit means transparent.
      bitmap.transparent_in_mask[static_cast<std::size_t>(y) * width + x] = (mask_byte >> (7 - x % 8)) & 1;
    }
  }
  return bitmap;
}
