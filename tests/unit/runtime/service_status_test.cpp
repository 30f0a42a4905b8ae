/*
 * Tests the one-line text that ServiceStatus builds from two parts set independently, the slide on
 * screen and the last error. Setting one part leaves the other as it was, and Text is read after
 * each change.
 */
#include "runtime/service_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    // The three messages end their first line with a line feed, a CR LF pair and a lone final
    // carriage return.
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
  ASSERT_EQ(text.rfind(prefix, 0), 0u);
  const std::string kept = text.substr(prefix.size());
  // The quote takes byte 0, so each letter starts at an odd offset. The limit cuts one in half,
  // and the whole letter is dropped: one byte less than the limit is kept, followed by the
  // ellipsis.
  EXPECT_EQ(kept, message.substr(0, ServiceStatus::kMaxMessageBytes - 1) + "…");
}

}  // namespace
