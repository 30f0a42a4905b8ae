/*
 * Checks FillSize against a table of picture and box sizes, under the four combinations of its two
 * flags. Drawn sizes are whole pixels with the fraction cut off.
 */
#include "imaging/image_fill.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageFill, SizesFollowTheFillRules) {
  struct Case {
    const char* what;
    int pw, ph, bw, bh;
    FillRules rules;
    imaging::Size drawn;
  };
  const FillRules none{}, stretch{true, false}, proportional{false, true}, both{true, true};
  // The side that binds takes the box's length and the other follows: 260 * 90 / 800 = 29.25 gives
  // 29, and 80 * 90 / 100 gives 72. With both flags 50 x 20 grows to 90 x 36.
  const Case cases[] = {
      {"empty picture", 0, 10, 90, 90, stretch, {0, 0}},
      {"stretch shrinks, aspect lost", 1920, 1080, 800, 600, stretch, {800, 600}},
      {"stretch enlarges", 10, 20, 800, 600, stretch, {800, 600}},
      {"plain: own size even when larger", 200, 100, 90, 90, none, {200, 100}},
      {"proportional, half size", 800, 260, 400, 130, proportional, {400, 130}},
      {"proportional, integer division", 800, 260, 90, 90, proportional, {90, 29}},
      {"proportional, height bound", 260, 800, 90, 90, proportional, {29, 90}},
      {"proportional, fits: not enlarged", 50, 20, 90, 90, proportional, {50, 20}},
      {"proportional, only height sticks out", 80, 100, 90, 90, proportional, {72, 90}},
      {"stretch and proportional enlarge by aspect", 50, 20, 90, 90, both, {90, 36}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillSize(c.pw, c.ph, c.bw, c.bh, c.rules), c.drawn) << c.what;
  }
}

}  // namespace
