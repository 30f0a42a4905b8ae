#include "status/status_line.h"

#include <charconv>

namespace {

constexpr std::string_view kLastError = "; last error: ";
constexpr std::string_view kNoSlide = "no slide on screen";
constexpr std::string_view kSlidePrefix = "slide ";
constexpr std::string_view kSlideSuffix = " on screen";

// "slide N on screen" with N a slide number as the show counts them: 1 to
// 65535, in decimal without sign or leading zeros.
std::optional<unsigned> SlideNumber(std::string_view text) {
  if (!text.starts_with(kSlidePrefix) || !text.ends_with(kSlideSuffix)) return std::nullopt;
  const std::string_view digits =
      text.substr(kSlidePrefix.size(), text.size() - kSlidePrefix.size() - kSlideSuffix.size());
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size() || number > 65535) return std::nullopt;
  return number;
}

}  // namespace

StatusLine ParseStatusLine(std::string_view text) {
  StatusLine line;
  line.raw = std::string(text);
  // The message itself may hold "; last error: ": the first one ends the
  // slide part.
  std::string_view slidePart = text;
  const std::size_t error = text.find(kLastError);
  if (error != std::string_view::npos) {
    slidePart = text.substr(0, error);
    line.lastError = std::string(text.substr(error + kLastError.size()));
  }
  if (slidePart == kNoSlide) {
    line.recognised = true;
  } else if (const auto number = SlideNumber(slidePart)) {
    line.recognised = true;
    line.slide = number;
  }
  if (!line.recognised) line.lastError.reset();
  return line;
}
