#pragma once
// Where each channel lies within the bytes of a native ARGB32 word, so that
// decoders can write bitmap rows byte by byte on either byte order.

#include <bit>
#include <cstdint>

namespace imaging {

inline constexpr int kBytesPerPixel = 4;

inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;
inline constexpr int kBlueByte = kLittleEndian ? 0 : 3;
inline constexpr int kGreenByte = kLittleEndian ? 1 : 2;
inline constexpr int kRedByte = kLittleEndian ? 2 : 1;
inline constexpr int kAlphaByte = kLittleEndian ? 3 : 0;

inline void PutPixel(std::uint8_t* at, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  at[kRedByte] = red;
  at[kGreenByte] = green;
  at[kBlueByte] = blue;
  at[kAlphaByte] = alpha;
}

// x * y / 255 for bytes, rounded to nearest.
inline std::uint8_t MulDiv255(unsigned x, unsigned y) {
  unsigned t = x * y + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace imaging
