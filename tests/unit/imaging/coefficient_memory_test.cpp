// The coefficients a progressive picture keeps: the decode budget and the
// slide checker both count them by this rule, so it must match what the
// decoder really stores, padding included.
#include "imaging/coefficient_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::string name;
  std::uint32_t width, height;
  std::vector<imaging::ComponentSampling> components;
  std::uint64_t bytes;
};

class CoefficientMemory : public testing::TestWithParam<Case> {};

TEST_P(CoefficientMemory, CountsEveryBlockTheDecoderStores) {
  const Case& c = GetParam();
  EXPECT_EQ(imaging::WholePictureCoefficientBytes(c.width, c.height, c.components), c.bytes);
}

constexpr std::uint64_t kBlock = 128;

INSTANTIATE_TEST_SUITE_P(Samplings, CoefficientMemory,
                         testing::Values(
                             // 750 x 500 brightness blocks and 375 x 250 for each colour: 72 MB.
                             Case{"camera_420", 6000, 4000, {{2, 2}, {1, 1}, {1, 1}}, 72'000'000},
                             Case{"gray_one_block", 1, 1, {{1, 1}}, kBlock},
                             // Brightness 3 x 2 blocks padded to 4 x 2 (whole 2 x 2 units), colour
                             // 2 x 1 each.
                             Case{"padded_to_sampling_units", 17, 9, {{2, 2}, {1, 1}, {1, 1}}, (8 + 2 + 2) * kBlock},
                             Case{"h2v1_422", 100, 20, {{2, 1}, {1, 1}, {1, 1}}, (14 * 3 + 7 * 3 * 2) * kBlock},
                             Case{"cmyk_444", 16, 16, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 4 * 4 * kBlock}),
                         [](const auto& param) { return param.param.name; });

}  // namespace
