// The slide after the one on screen, and which slide files are looked at to
// find it.

#include "show/slide_order.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The predicate records each number it is asked about, so a case fails for looking at a wrong
// slide as well as for a wrong answer. With count 3 only slide 4 is tested: present gives 4,
// missing gives 1 even though slide 5 exists. Slide 1 is returned as the fallback without being
// tested itself.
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
    const auto exists = [&](unsigned number) {
      tested.push_back(number);
      return c.present.contains(number);
    };
    EXPECT_EQ(NextSlideNumber(c.count, exists), c.next) << c.what;
    EXPECT_EQ(tested, c.tested) << c.what;
  }
}

// A tick's advance and load, and what a failed load leaves for the next
// tick: the count the test gave, and the first-tick branch still to come.
TEST(SlideOrder, TickLoadsAndAFailedLoadKeepsTheTestedCount) {
  const struct {
    const char* what;
    std::uint16_t count;
    bool firstStart;
    std::set<unsigned> present;
    bool loadFails;
    // The number handed to the load. On a first tick it is 2 even where the test gave 1.
    unsigned loaded;
    // A first tick that succeeds leaves 2, the slide loaded. One that fails leaves the tested
    // number: 1 from count 0, 3 from count 2.
    std::uint16_t countAfter;
    bool firstStartAfter;
  } cases[] = {
      {"first tick: slide 2 whatever the test found", 0, true, {1}, false, 2, 2, false},
      {"first tick fails: the next tries slide 2 again", 0, true, {1, 2}, true, 2, 1, true},
      {"slide 2 still failing: the count walks on", 2, true, {1, 2, 3}, true, 2, 3, true},
      {"a later slide", 3, false, {1, 2, 3, 4}, false, 4, 4, false},
      {"a later slide fails: the next tick goes past it", 3, false, {1, 2, 3, 4}, true, 4, 4, false},
      {"the wrap fails at slide 1: the next tick tests 2", 4, false, {2, 3, 4}, true, 1, 1, false},
  };
  struct FailedLoad {};
  for (const auto& c : cases) {
    // Both are copied because ShowNextSlide changes them through references.
    std::uint16_t count = c.count;
    bool firstStart = c.firstStart;
    // No case expects 0, so a load that is not called shows up in the check.
    unsigned loaded = 0;
    try {
      ShowNextSlide(
          count, firstStart, [&](unsigned number) { return c.present.contains(number); },
          [&](unsigned number) {
            loaded = number;
            // The number is stored before the throw, so the slide of a failed load can still be
            // checked.
            if (c.loadFails) throw FailedLoad{};
          });
      EXPECT_FALSE(c.loadFails) << c.what;
    } catch (const FailedLoad&) {
      EXPECT_TRUE(c.loadFails) << c.what;
    }
    EXPECT_EQ(loaded, c.loaded) << c.what;
    EXPECT_EQ(count, c.countAfter) << c.what;
    EXPECT_EQ(firstStart, c.firstStartAfter) << c.what;
  }
}

}  // namespace
