#include "show/status_line.h"

#include "show/slide_name.h"

namespace {

constexpr std::string_view kLastError = "; last error: ";
constexpr std::string_view kNoSlide = "no slide on screen";
constexpr std::string_view kSlidePrefix = "slide ";
constexpr std::string_view kSlideSuffix = " on screen";

// Whether byte c continues a UTF-8 sequence (10xxxxxx).
bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// "slide N on screen" with N a slide number as the show counts them.
std::optional<unsigned> SlideNumber(std::string_view text) {
  if (!text.starts_with(kSlidePrefix) || !text.ends_with(kSlideSuffix)) return std::nullopt;
  const auto number =
      ParseSlideNumber(text.substr(kSlidePrefix.size(), text.size() - kSlidePrefix.size() - kSlideSuffix.size()));
  if (!number) return std::nullopt;
  return *number;
}

}  // namespace

void ServiceStatus::SetLastError(const std::string& message) {
  // A line break would end the status line: the protocol's separator.
  std::string line = message.substr(0, message.find_first_of("\r\n"));
  if (line.size() > kMaxMessageBytes) {
    std::size_t cut = kMaxMessageBytes;
    while (cut > 0 && ContinuesCharacter(line[cut])) --cut;
    line.resize(cut);
    line += "…";
  }
  lastError_ = std::move(line);
}

std::string ServiceStatus::Text() const {
  std::string text =
      slide_ ? std::string(kSlidePrefix) + std::to_string(*slide_) + std::string(kSlideSuffix) : std::string(kNoSlide);
  if (lastError_) text += std::string(kLastError) + *lastError_;
  return text;
}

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
