#include "runtime/str_to_int.h"

#include <limits>

#include "runtime/exceptions.h"

namespace {

constexpr std::size_t kMaxLength = 255;

// A message is a C string, so the text is quoted up to a zero byte, where
// the number ends anyway; the quote and the rest of the message stay whole.
[[noreturn]] void Invalid(const std::string& text) {
  throw EConvertError("\"" + text.substr(0, text.find('\0')) + "\" is an invalid integer");
}

// The value of c as a digit of the base, or -1.
int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Reads the base prefix at pos, if any, and moves pos past it. A "0x" with
// no hex digit after it is invalid however it is read (a prefix without
// digits, or a "0" followed by a letter), so it is always taken as a prefix.
unsigned ReadBase(const std::string& text, std::size_t& pos) {
  if (pos >= text.size()) return 10;
  switch (text[pos]) {
    case '$':
    case 'x':
    case 'X':
      ++pos;
      return 16;
    case '%':
      ++pos;
      return 2;
    case '&':
      ++pos;
      return 8;
    case '0':
      if (pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        pos += 2;
        return 16;
      }
      return 10;
    default:
      return 10;
  }
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  if (text.size() > kMaxLength) Invalid(text);

  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  const unsigned base = ReadBase(text, pos);
  // Decimal numbers are signed 64-bit values; the other bases may use all 64
  // bits.
  const std::uint64_t limit = base != 10 ? std::numeric_limits<std::uint64_t>::max()
                              : negative ? std::uint64_t{1} << 63
                                         : (std::uint64_t{1} << 63) - 1;

  std::uint64_t magnitude = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && text[pos] != '\0'; ++pos, ++digits) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) Invalid(text);
    const auto d = static_cast<std::uint64_t>(digit);
    if (magnitude > (limit - d) / base) Invalid(text);
    magnitude = magnitude * base + d;
  }
  if (digits == 0) Invalid(text);

  const std::uint64_t value = negative ? ~magnitude + 1 : magnitude;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
