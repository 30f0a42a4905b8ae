#pragma once
// The order the show runs its slides in: 1, 2, ... up to the first missing
// number, then 1 again. The slide checker counts by the same rule.

#include <cstdint>

// The highest slide number: the show counts slides in 16 bits.
inline constexpr std::uint16_t kLastSlideNumber = UINT16_MAX;

// Whether slide count + 1 follows slide count: it exists and its number
// fits. exists(number) tells whether that slide's file is there.
template <class Exists>
bool NextSlideFollows(std::uint16_t count, Exists exists) {
  return count < kLastSlideNumber && exists(count + 1u);
}

// The slide after slide count (0: before the first): count + 1 when it
// follows, else 1.
template <class Exists>
std::uint16_t NextSlideNumber(std::uint16_t count, Exists exists) {
  return NextSlideFollows(count, exists) ? static_cast<std::uint16_t>(count + 1) : std::uint16_t{1};
}
