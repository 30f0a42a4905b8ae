// StrToInt against a model of the interval's accepted forms written apart
// from it: the text is cut at its first zero byte, then read as blanks and
// tabs, a sign, a base prefix and digits, with the value kept exact in 128
// bits before the 64-bit ranges are applied. Both must agree on every text:
// the same value, or the same error message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "runtime/exceptions.h"
#include "runtime/str_to_int.h"

namespace {

struct Prefix {
  std::string_view text;
  unsigned base;
};
// Longer prefixes first: "0x1" is hexadecimal 1, not decimal 0 and a letter.
constexpr Prefix kPrefixes[] = {{"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16}, {"X", 16}, {"%", 2}, {"&", 8}};

std::optional<unsigned> Digit(char c, unsigned base) {
  unsigned value;
  if (c >= '0' && c <= '9') {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a') + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A') + 10;
  } else {
    return std::nullopt;
  }
  if (value >= base) return std::nullopt;
  return value;
}

// The value the forms give the text, or nullopt for an invalid text.
std::optional<std::int32_t> Model(const std::string& whole) {
  if (whole.size() > 255) return std::nullopt;
  std::string_view text(whole);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  for (const Prefix& prefix : kPrefixes) {
    if (text.starts_with(prefix.text)) {
      base = prefix.base;
      text.remove_prefix(prefix.text.size());
      break;
    }
  }
  if (text.empty()) return std::nullopt;
  unsigned __int128 magnitude = 0;
  const unsigned __int128 ceiling = static_cast<unsigned __int128>(1) << 70;  // beyond every limit
  for (char c : text) {
    const auto digit = Digit(c, base);
    if (!digit) return std::nullopt;
    magnitude = magnitude * base + *digit;
    if (magnitude > ceiling) magnitude = ceiling;
  }
  const unsigned __int128 twoTo63 = static_cast<unsigned __int128>(1) << 63;
  const unsigned __int128 twoTo64 = static_cast<unsigned __int128>(1) << 64;
  const unsigned __int128 limit = base != 10 ? twoTo64 - 1 : negative ? twoTo63 : twoTo63 - 1;
  if (magnitude > limit) return std::nullopt;
  // Two's complement of the 64-bit value, then its low 32 bits.
  const auto low64 = static_cast<std::uint64_t>(magnitude);
  const std::uint64_t value = negative ? 0 - low64 : low64;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = Model(text);
  try {
    const std::int32_t value = StrToInt(text);
    fuzz::Require(expected.has_value(), "accepted a text the forms reject");
    fuzz::Require(value == *expected,
                  "gave " + std::to_string(value) + ", the forms give " + std::to_string(*expected));
  } catch (const EConvertError& e) {
    fuzz::Require(!expected.has_value(), "rejected a text the forms accept");
    const std::string quoted = text.substr(0, text.find('\0'));
    fuzz::Require(e.Message() == "\"" + quoted + "\" is an invalid integer", "message: " + e.Message());
  }
  return 0;
}
