/*
 * Checks the status text a show publishes and the parser that takes it apart again. ServiceStatus
 * keeps a slide number and a last error, each set on its own, and Text() joins them into one line.
 * ParseStatusLine turns such a line back into the same two values, or marks it as not recognised.
 * The last test joins the two ends, so a change of wording on one side alone fails there.
 */
#include "show/status_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The two setters are independent: a new slide keeps the error already held, and a new error
// replaces the old one without touching the slide.
TEST(ServiceStatusTest, NamesTheSlideOnScreenAndTheLastError) {
  ServiceStatus status;
  EXPECT_EQ(status.Text(), "no slide on screen");
  status.SetLastError("File not found.");
  EXPECT_EQ(status.Text(), "no slide on screen; last error: File not found.");
  status.SetSlideOnScreen(1);
  EXPECT_EQ(status.Text(), "slide 1 on screen; last error: File not found.");
  status.SetLastError("Unable to open file \"/opt/marvio/2.jpg\".");
  status.SetSlideOnScreen(65535);
  EXPECT_EQ(status.Text(), "slide 65535 on screen; last error: Unable to open file \"/opt/marvio/2.jpg\".");
}

TEST(ServiceStatusTest, KeepsOnlyTheMessagesFirstLine) {
  ServiceStatus status;
  for (const char* message : {"Form resource TForm1 not found.\nSecond line", "First line\r\nsecond", "First line\r"}) {
    status.SetLastError(message);
    // The message ends at whichever of carriage return and line feed comes first, so "First
    // line\r\nsecond" leaves "First line" with no stray "\r" at its end.
    const std::string first = std::string(message).substr(0, std::string(message).find_first_of("\r\n"));
    EXPECT_EQ(status.Text(), "no slide on screen; last error: " + first);
  }
}

TEST(ServiceStatusTest, CutsALongMessageBetweenCharacters) {
  ServiceStatus status;
  status.SetSlideOnScreen(3);
  // Two-byte characters from an odd offset: the limit falls inside one.
  std::string message = "\"";
  for (int i = 0; i < 1000; ++i) message += "ж";
  message += "\" is an invalid integer.";
  status.SetLastError(message);
  const std::string prefix = "slide 3 on screen; last error: ";
  const std::string text = status.Text();
  // Checked with ASSERT because the substr below is only meaningful, and only sure not to throw,
  // once the prefix is there.
  ASSERT_EQ(text.rfind(prefix, 0), 0u);
  const std::string kept = text.substr(prefix.size());
  // After the one-byte quote each character ends at an odd offset, so an even limit falls inside
  // one and the cut moves back a byte. The three bytes of the ellipsis come on top of the bytes
  // kept.
  EXPECT_EQ(kept, message.substr(0, ServiceStatus::kMaxMessageBytes - 1) + "…");
}

struct Case {
  const char* text;
  bool recognised;
  std::optional<unsigned> slide;
  // Empty optional means the line has no error part; an empty string means the part is there with
  // nothing after the separator.
  std::optional<std::string> lastError;
};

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
    // The raw text is kept whole whether or not the line was recognised.
    EXPECT_EQ(line.raw, c.text);
    EXPECT_EQ(line.recognised, c.recognised);
    EXPECT_EQ(line.slide, c.slide);
    EXPECT_EQ(line.lastError, c.lastError);
  }
}

// What the show writes, the status tool reads back: slide, message and all.
TEST(StatusLine, ReadsBackWhatTheShowWrites) {
  const std::optional<unsigned> slides[] = {std::nullopt, 1u, 65535u};
  const std::optional<std::string> errors[] = {std::nullopt, "", "JPEG error.", "a; last error: b",
                                               "Unable to open file \"/opt/marvio/2.jpg\".\nsecond line"};
  for (const auto& slide : slides) {
    for (const auto& error : errors) {
      ServiceStatus status;
      // The setters are skipped for empty optionals, so a value that was not set is tried apart
      // from one set to an empty string.
      if (slide) status.SetSlideOnScreen(*slide);
      if (error) status.SetLastError(*error);
      SCOPED_TRACE(status.Text());
      const StatusLine line = ParseStatusLine(status.Text());
      EXPECT_TRUE(line.recognised);
      EXPECT_EQ(line.slide, slide);
      // Only the first line survives the writing. For an error without a line feed, find gives
      // npos and substr keeps all of it.
      EXPECT_EQ(line.lastError, error ? std::optional(error->substr(0, error->find('\n'))) : std::nullopt);
    }
  }
}

}  // namespace
