#pragma once
// How much memory decoding one picture may take: half of the machine's
// memory, at most 1 GiB. A picture that would need more is refused before
// anything large is allocated, so no file, however small, can drive the
// program out of memory. The budget follows the machine's total memory, not
// what is free at the moment, so that a slide that shows once shows on every
// pass: what else runs cannot make it fail one time and show the next.

#include <cstddef>
#include <string_view>

namespace imaging {

inline constexpr std::size_t kLargestDecodeBudget = std::size_t{1} << 30;

// The budget on this machine.
std::size_t DecodeBudget();
// The budget given the text of /proc/meminfo (the largest one when it does
// not tell the machine's memory).
std::size_t DecodeBudget(std::string_view meminfo);

}  // namespace imaging
