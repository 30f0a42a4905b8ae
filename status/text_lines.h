#pragma once
// The lines of a command's output, one at a time, empty ones left out.

#include <string_view>

// Hands each non-empty line, without its line feed, to `take`.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty()) take(line);
  }
}
