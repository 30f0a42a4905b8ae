/*
 * One left-to-right pass builds the text and records ranges as it goes, so they come out in order
 * and count bytes of the output, not the caption: "a&bc" gives "abc" with range 1 to 2.
 */
#include "toolkit/accel_text.h"

namespace {

// Length of the UTF-8 sequence that starts with byte b (1 for stray bytes).
std::size_t SequenceLength(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

}  // namespace

AccelText ParseAccelText(std::string_view caption) {
  AccelText result;
  std::size_t i = 0;
  while (i < caption.size()) {
    if (caption[i] != '&') {
      result.text += caption[i++];
      continue;
    }
    if (i + 1 == caption.size()) break;  // nothing left to mark
    if (caption[i + 1] == '&') {
      result.text += '&';
      i += 2;
      continue;
    }
    std::size_t length = SequenceLength(static_cast<unsigned char>(caption[i + 1]));
    // A sequence cut off by the caption's end is shortened to fit: "&" plus a final 0xC3 gives 1,
    // not 2.
    if (i + 1 + length > caption.size()) length = caption.size() - i - 1;
    const std::size_t start = result.text.size();
    result.text.append(caption.substr(i + 1, length));
    result.underlined.push_back({start, result.text.size()});
    i += 1 + length;
  }
  return result;
}
