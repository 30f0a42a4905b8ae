#pragma once
// The order the show runs its slides in: 1, 2, ... up to the first missing
// number, then 1 again, and what a slide that fails to load does to it. The
// slide checker foretells the order by running the same steps.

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

// A slide tick's first two steps: advance or wrap, then load, which on the
// first tick is slide 2 whatever the test found. load(number) raises when
// the slide cannot be shown; the tick then ends there, with count as the
// test left it and firstStart still true if it was. The show runs this on
// its slide timer; the checker runs it over a folder to foretell the order.
template <class Exists, class Load>
void ShowNextSlide(std::uint16_t& count, bool& firstStart, Exists exists, Load load) {
  count = NextSlideNumber(count, exists);
  if (firstStart) {
    load(2u);
    firstStart = false;
    count = static_cast<std::uint16_t>(count + 1);
  } else {
    load(count);
  }
}
