/*
 * Tests that TerminalText turns control characters into visible \x escapes, lets line feeds
 * through on request and leaves other text alone.
 */
#include "runtime/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, ControlCharactersAreShownNotSent) {
  struct Case {
    std::string text;
    bool keepLineFeeds;
    std::string shown;
  };
  // The bytes c2 9b are U+009B, a control character, while c2 a0 is U+00A0, a printable blank just
  // past that range.
  const Case cases[] = {
      {"150", false, "150"},
      {"\x1b[2J\x1b]0;owned\x07", false, "\\x1b[2J\\x1b]0;owned\\x07"},
      {"a\nrelease: FAKE", false, "a\\x0arelease: FAKE"},
      {"a\nb", true, "a\nb"},
      {"a\rb\x7f", true, "a\\x0db\\x7f"},
      {"\xc2\x9b"
       "31m",
       false, "\\xc2\\x9b31m"},  // CSI as UTF-8 writes it
      {"caf\xc3\xa9 \xc2\xa0", false, "caf\xc3\xa9 \xc2\xa0"},
      {"back\\slash", false, "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text, c.keepLineFeeds), c.shown) << c.shown;
}

}  // namespace
