/*
 * Tests that SlidePath and ParseSlideFileName undo each other: one builds a path from a slide
 * number, and the other reads the number back, refusing names such as 07.jpg that the first does
 * not produce.
 */
#include "show/slide_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SlideName, BuildsThePathTheShowOpens) {
  EXPECT_EQ(SlidePath(1), "/opt/marvio/1.jpg");
  EXPECT_EQ(SlidePath(65535, "/srv/slides/"), "/srv/slides/65535.jpg");
}

TEST(SlideName, ReadsOnlyTheNamesTheShowBuilds) {
  struct Case {
    const char* name;
    std::optional<unsigned> number;
  };
  const Case cases[] = {
      {"1.jpg", 1u},
      {"7.jpg", 7u},
      {"65535.jpg", 65535u},
      {"0.jpg", std::nullopt},
      {"07.jpg", std::nullopt},
      {"65536.jpg", std::nullopt},
      {"99999999999.jpg", std::nullopt},
      {"+7.jpg", std::nullopt},
      {"-7.jpg", std::nullopt},
      {" 7.jpg", std::nullopt},
      {"7.JPG", std::nullopt},
      {"7.jpeg", std::nullopt},
      {"7.jpg.tmp", std::nullopt},
      {".jpg", std::nullopt},
      {"time.cfg", std::nullopt},
      {"7x.jpg", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto number = ParseSlideFileName(c.name);
    EXPECT_EQ(number ? std::optional<unsigned>(*number) : std::nullopt, c.number);
    if (number) {
      // An empty directory leaves the bare file name, so 7.jpg must give 7 and 7 must give 7.jpg
      // again.
      EXPECT_EQ(SlidePath(*number, ""), c.name);
    }
  }
}

}  // namespace
