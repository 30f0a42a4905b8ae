/*
 * Builds and parses slide file names; parsing accepts only the spelling that building gives for 1
 * to 65535.
 */
#include "show/slide_name.h"

#include <charconv>

#include "show/slide_order.h"

namespace {

constexpr std::string_view kSlideEnding = ".jpg";

}  // namespace

std::string SlideFileName(unsigned number) { return std::to_string(number) + std::string(kSlideEnding); }

std::string SlidePath(unsigned number, const std::string& directory) { return directory + SlideFileName(number); }

std::optional<std::uint16_t> ParseSlideNumber(std::string_view digits) {
  // Rules out zero and leading zeros, which from_chars would accept.
  if (digits.empty() || digits.front() < '1' || digits.front() > '9') return std::nullopt;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // For "12a" from_chars yields 12 but stops before the end, so the text is refused.
  if (error != std::errc{} || end != digits.data() + digits.size() || number > kLastSlideNumber) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}

std::optional<std::uint16_t> ParseSlideFileName(std::string_view name) {
  if (!name.ends_with(kSlideEnding)) return std::nullopt;
  return ParseSlideNumber(name.substr(0, name.size() - kSlideEnding.size()));
}
