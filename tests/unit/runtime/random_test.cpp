#include "runtime/random.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

std::vector<std::int32_t> Draws(int count, std::int32_t range) {
  std::vector<std::int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(Random(range));
  return out;
}

TEST(Random, StaysInsideItsRange) {
  RandSeed(1);
  for (const std::int32_t range : {1, 2, 7, 1080, 2147483647}) {
    for (const std::int32_t draw : Draws(2000, range)) {
      ASSERT_GE(draw, 0);
      ASSERT_LT(draw, range);
    }
  }
  for (const std::int32_t range : {0, -1, -2147483647 - 1}) EXPECT_EQ(Random(range), 0);
}

TEST(Random, DrawsEveryValueAboutEquallyOften) {
  RandSeed(12345);
  constexpr int kRange = 10;
  constexpr int kDraws = 100000;
  int counts[kRange] = {};
  for (const std::int32_t draw : Draws(kDraws, kRange)) ++counts[draw];
  double chiSquare = 0;
  for (const int count : counts) {
    const double expected = kDraws / kRange;
    chiSquare += (count - expected) * (count - expected) / expected;
  }
  // 9 degrees of freedom: 30 is far beyond any fair generator's spread.
  EXPECT_LT(chiSquare, 30.0);
}

TEST(Random, HasNoModuloBias) {
  // With 2^32 = 2 * range + 2^30, a draw reduced by modulo alone lands below
  // 2^30 three times in four instead of two times in three.
  RandSeed(777);
  constexpr std::int32_t kRange = 3 << 29;
  int low = 0;
  constexpr int kDraws = 30000;
  for (const std::int32_t draw : Draws(kDraws, kRange)) low += draw < (1 << 30);
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 2.0 / 3.0, 0.02);
}

TEST(Random, SeedsRepeat) {
  RandSeed(42);
  const auto first = Draws(50, 1000);
  RandSeed(42);
  EXPECT_EQ(Draws(50, 1000), first);
  RandSeed(43);
  EXPECT_NE(Draws(50, 1000), first);
}

TEST(Randomize, SeedsFromTheWholeSecond) {
  // Two seedings within one second give the same draws; try again if the
  // second turned in between.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t start = std::time(nullptr);
    Randomize();
    const auto first = Draws(20, 1 << 30);
    Randomize();
    const auto second = Draws(20, 1 << 30);
    if (std::time(nullptr) != start) continue;
    EXPECT_EQ(first, second);
    RandSeed(static_cast<std::uint32_t>(start));
    EXPECT_EQ(Draws(20, 1 << 30), first);
    return;
  }
  FAIL() << "the second kept turning";
}

}  // namespace
