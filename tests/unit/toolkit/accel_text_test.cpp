/*
 * Checks how ParseAccelText strips "&" markers from a caption and tells which characters to
 * underline.
 */
#include "toolkit/accel_text.h"

#include <gtest/gtest.h>

namespace {

using Ranges = std::vector<AccelText::Range>;

// Ranges are byte offsets into the stripped text, end excluded. In "&&&x" the first pair leaves
// "&" and the third marks x, giving {1, 2}.
TEST(AccelText, MarkersHideAndUnderline) {
  struct Case {
    const char* caption;
    const char* text;
    Ranges underlined;
  };
  const Case cases[] = {
      {"Kalvenor 1.2", "Kalvenor 1.2", {}},
      {"&File", "File", {{0, 1}}},
      {"a&&b", "a&b", {}},
      {"&&&x", "&x", {{1, 2}}},
      {"R&D &&", "RD &", {{1, 2}}},
      {"end&", "end", {}},
      {"&", "", {}},
      {"&\xD0\xB6z", "\xD0\xB6z", {{0, 2}}},  // a whole two-byte character
      {"x& y", "x y", {{1, 2}}},
      {"<b>&amp;</b>", "<b>amp;</b>", {{3, 4}}},  // no markup is read
  };
  for (const Case& c : cases) {
    const AccelText parsed = ParseAccelText(c.caption);
    EXPECT_EQ(parsed.text, c.text) << c.caption;
    EXPECT_EQ(parsed.underlined, c.underlined) << c.caption;
  }
}

}  // namespace
