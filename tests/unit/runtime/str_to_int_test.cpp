/*
 * Tests which texts StrToInt turns into a 32-bit number and which it refuses with EConvertError,
 * using one table for each. The tables meet at the limits: 250 blanks and five digits, 255
 * characters, are accepted, while one blank more is refused.
 */
#include "runtime/str_to_int.h"

#include <gtest/gtest.h>

#include "runtime/exceptions.h"

namespace {

using namespace std::string_literals;

struct Valid {
  // A std::string, because some cases carry a zero byte that would end a C string early.
  std::string text;
  std::int32_t value;
};

TEST(StrToInt, AcceptedForms) {
  // 4294982296 is 2^32 + 15000, so its low 32 bits give 15000, and 2147483648 is 2^31, which reads
  // as the lowest signed value.
  const Valid cases[] = {
      {"15000", 15000},
      {"  15000", 15000},
      {"\t \t15000", 15000},
      {"+15000", 15000},
      {"-5", -5},
      {"0", 0},
      {"-0", 0},
      {"000015000", 15000},
      {"$3A98", 15000},
      {"$3a98", 15000},
      {"0x3A98", 15000},
      {"0X3A98", 15000},
      {"x3A98", 15000},
      {"X3a98", 15000},
      {"  +$3A98", 15000},
      {"%11", 3},
      {"&17", 15},
      // A sign goes before the prefix and negates the number it reads.
      {"-$10", -16},
      {"-0x1", -1},
      {"-%11", -3},
      // Bytes after a zero byte are ignored.
      {"123\0abc"s, 123},
      {"$ff\0 x"s, 255},
      // Cut to the low 32 bits, read as signed.
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", 2147483647},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294982296", 15000},
      {"9223372036854775807", -1},
      {"-9223372036854775808", 0},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"-$FFFFFFFFFFFFFFFF", 1},
      {"%" + std::string(64, '1'), -1},
      {"&1777777777777777777777", -1},
      {"$00000000000000000000003A98", 15000},
      {std::string(250, ' ') + "15000", 15000},
      {std::string(251, '0') + "1234", 1234},
  };
  for (const Valid& c : cases) {
    try {
      EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    } catch (const EConvertError& e) {
      ADD_FAILURE() << c.text << ": " << e.what();
    }
  }
}

TEST(StrToInt, RejectedForms) {
  // Plain decimals must fit a signed 64-bit number, while prefixed ones may use all 64 bits:
  // $FFFFFFFFFFFFFFFF passes and $10000000000000000 does not. Literals are split after \0 because
  // a following digit would join the octal escape.
  const std::string rejected[] = {
      "",
      " ",
      "15000 ",
      "15 000",
      "1.5e4",
      "abc",
      "15000\n",
      "\n15000",
      "\v15000",
      "+",
      "-",
      "+-5",
      "- 5",
      "$",
      "$-5",
      "0x",
      "0xg",
      "0x 1",
      "00x10",
      "0b1",
      "$3A98h",
      "&8",
      "%2",
      "12a",
      "\0"s,
      "\0"
      "15"s,
      "12 \0"s,
      "12x\0"
      "34"s,
      "9223372036854775808",
      "+9223372036854775808",
      "-9223372036854775809",
      "99999999999999999999",
      "$10000000000000000",
      "%1" + std::string(64, '0'),
      "&2000000000000000000000",
      std::string(251, ' ') + "15000",
      std::string(252, '0') + "1234",
  };
  for (const std::string& text : rejected) {
    try {
      // Getting past this call means that nothing was thrown, which is the failure here.
      const std::int32_t value = StrToInt(text);
      ADD_FAILURE() << '"' << text << "\" gave " << value;
    } catch (const EConvertError& e) {
      // The message shows the text up to a zero byte.
      const std::string shown = text.substr(0, text.find('\0'));
      EXPECT_EQ(e.Message(), "\"" + shown + "\" is an invalid integer");
    }
  }
}

}  // namespace
