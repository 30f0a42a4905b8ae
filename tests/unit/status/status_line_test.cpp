/*
 * Checks how ParseStatusLine splits a status text into an optional slide number and an optional
 * last error. A text outside the known forms comes back unrecognised, with both values empty and
 * only the raw text filled in.
 */
#include "status/status_line.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  bool recognised;
  std::optional<unsigned> slide;
  // An empty string is a message part with no text; nullopt is no message part at all.
  std::optional<std::string> lastError;
};

// The slide must be a plain decimal from 1 to 65535: zero, a leading zero, a sign or a stray space
// makes the line unrecognised. A good error part does not rescue a bad beginning, as "starting;
// last error: x" shows.
TEST(StatusLine, ReadsTheShowsForms) {
  const Case cases[] = {
      {"slide 1 on screen", true, 1u, std::nullopt},
      {"slide 65535 on screen", true, 65535u, std::nullopt},
      {"no slide on screen", true, std::nullopt, std::nullopt},
      {"slide 3 on screen; last error: JPEG error.", true, 3u, "JPEG error."},
      {"no slide on screen; last error: Unable to open file \"/opt/marvio/1.jpg\".", true, std::nullopt,
       "Unable to open file \"/opt/marvio/1.jpg\"."},
      // The message may itself hold the separator: the first one splits.
      {"slide 2 on screen; last error: a; last error: b", true, 2u, "a; last error: b"},
      {"slide 2 on screen; last error: ", true, 2u, ""},
      // Not the show's form: the raw text only.
      {"slide 0 on screen", false, std::nullopt, std::nullopt},
      {"slide 01 on screen", false, std::nullopt, std::nullopt},
      {"slide 65536 on screen", false, std::nullopt, std::nullopt},
      {"slide -1 on screen", false, std::nullopt, std::nullopt},
      {"slide +1 on screen", false, std::nullopt, std::nullopt},
      {"slide  on screen", false, std::nullopt, std::nullopt},
      {"slide 4 on screen ", false, std::nullopt, std::nullopt},
      {"starting; last error: x", false, std::nullopt, std::nullopt},
      {"", false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StatusLine line = ParseStatusLine(c.text);
    EXPECT_EQ(line.raw, c.text);
    EXPECT_EQ(line.recognised, c.recognised);
    EXPECT_EQ(line.slide, c.slide);
    EXPECT_EQ(line.lastError, c.lastError);
  }
}

}  // namespace
