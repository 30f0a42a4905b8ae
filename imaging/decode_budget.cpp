/*
 * Finds the machine's total in the meminfo text, halves it and caps the result. A file that cannot
 * be read gives an empty text, which ends in the cap like a missing or malformed number.
 */
#include "imaging/decode_budget.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace imaging {

std::size_t DecodeBudget(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemTotal:";
  const std::size_t at = meminfo.find(kKey);
  if (at == std::string_view::npos) return kLargestDecodeBudget;
  std::string_view rest = meminfo.substr(at + kKey.size());
  // With nothing but spaces left the search gives npos, and remove_prefix must not go past the
  // end.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  std::size_t kibibytes = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
  if (error != std::errc() || end == rest.data()) return kLargestDecodeBudget;
  // The figure is in KiB: 1000001 gives 500000 KiB, or 512000000 bytes. From 2097152 (2 GiB) up
  // the cap applies.
  return std::min(kLargestDecodeBudget, kibibytes / 2 * 1024);
}

std::size_t DecodeBudget() {
  std::ifstream file("/proc/meminfo");
  const std::string meminfo((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return DecodeBudget(meminfo);
}

}  // namespace imaging
