#include "runtime/service_status.h"

namespace {

// Whether byte c continues a UTF-8 sequence (10xxxxxx).
bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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
  std::string text = slide_ ? "slide " + std::to_string(*slide_) + " on screen" : "no slide on screen";
  if (lastError_) text += "; last error: " + *lastError_;
  return text;
}
