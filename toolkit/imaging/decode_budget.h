#pragma once
// How much memory decoding one picture may take: 1 GiB, or half of the
// memory available when the load starts if that is less. A picture that
// would need more is refused before anything large is allocated, so no
// file, however small, can drive the program out of memory.

#include <cstddef>
#include <string_view>

namespace imaging {

inline constexpr std::size_t kLargestDecodeBudget = std::size_t{1} << 30;

// The budget for a load starting now.
std::size_t DecodeBudget();
// The budget given the text of /proc/meminfo (the largest one when it does
// not tell the memory available).
std::size_t DecodeBudget(std::string_view meminfo);

}  // namespace imaging
