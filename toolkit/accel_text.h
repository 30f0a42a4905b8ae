#pragma once
// A caption with "&" accelerator markers, split into the text to draw and
// the byte ranges to underline.

#include <string>
#include <string_view>
#include <vector>

struct AccelText {
  struct Range {
    std::size_t start = 0;  // bytes into text
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
  };
  std::string text;
  std::vector<Range> underlined;
};

// "&&" gives one "&"; any other "&" is dropped and the character after it
// (a whole UTF-8 sequence) is underlined; a lone "&" at the end is dropped.
AccelText ParseAccelText(std::string_view caption);
