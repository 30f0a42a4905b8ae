// The slide after the one on screen, and which slide files are looked at to
// find it.

#include "ui/slide_order.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The expected probes matter as much as the result: after 3 with slide 4 missing, the answer is 1
// even though slide 5 exists, and slide 1 itself is not probed. 65535 is the largest
// std::uint16_t, so there is no following number to ask about.
TEST(SlideOrder, NextNumberTestsOnlyTheFollowingSlide) {
  const struct {
    const char* what;
    std::uint16_t count;
    std::set<unsigned> present;
    std::uint16_t next;
    std::vector<unsigned> tested;
  } cases[] = {
      {"before the first tick, slide 1 present", 0, {1, 2}, 1, {1}},
      {"before the first tick, slide 1 missing", 0, {2, 3}, 1, {1}},
      {"the next slide present", 3, {1, 2, 3, 4}, 4, {4}},
      {"the next slide missing: back to 1", 3, {1, 2, 3, 5}, 1, {4}},
      {"the last number wraps without a test", 65535, {1, 65535}, 1, {}},
      {"the number below the last still counts on", 65534, {65535}, 65535, {65535}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned> tested;
    // Records each question in order, so a repeated or needless probe fails the comparison too.
    const auto exists = [&](unsigned number) {
      tested.push_back(number);
      return c.present.contains(number);
    };
    EXPECT_EQ(NextSlideNumber(c.count, exists), c.next) << c.what;
    EXPECT_EQ(tested, c.tested) << c.what;
  }
}

}  // namespace
