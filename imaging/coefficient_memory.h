#pragma once
// What a JPEG picture in several scans (progressive) keeps until its last
// scan has arrived: every coefficient of every component. The decode budget
// and the slide checker's estimate both count it by this one rule.

#include <cstdint>
#include <span>

namespace imaging {

// A component's sampling factors as its frame header gives them (1 to 4).
struct ComponentSampling {
  int horizontal = 1;
  int vertical = 1;
};

// 64 coefficients of 2 bytes for each 8 x 8 block of each component at its
// own sampling, its blocks padded to whole sampling units as the decoder
// stores them.
std::uint64_t WholePictureCoefficientBytes(std::uint32_t width, std::uint32_t height,
                                           std::span<const ComponentSampling> components);

}  // namespace imaging
