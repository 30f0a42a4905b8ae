// Where the clock goes for a draw: never into the bottom 100 pixels, and
// 100 for a draw of 0.

#include <gtest/gtest.h>

#include "ui/unit1.h"

namespace {

TEST(ClockTop, FollowsTheDrawByItsThreeRules) {
  constexpr int H = 1080;
  const struct {
    int draw, top;
  } cases[] = {
      {0, 100},                                                  // a draw of 0 is lifted to 100
      {1, 1},                                                    // otherwise the draw itself...
      {100, 100},       {H - 101, H - 101}, {H - 100, H - 200},  // ...unless it falls in the bottom 100 pixels
      {H - 1, H - 101},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockTop(c.draw, H), c.top) << "draw " << c.draw;
}

TEST(ClockTop, EveryDrawKeepsTheClockOutOfTheBottom) {
  for (int height : {201, 768, 1080}) {
    for (int draw = 0; draw < height; ++draw) {
      const int top = ClockTop(draw, height);
      ASSERT_GE(top, 1) << height << " " << draw;
      ASSERT_LE(top, height - 101) << height << " " << draw;
    }
  }
}

}  // namespace
