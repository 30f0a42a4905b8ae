/*
 * Adds up coefficient storage in two passes over the components: the first finds the largest
 * sampling factors, the second sizes each component in proportion to them.
 */
#include "imaging/coefficient_memory.h"

#include <algorithm>

namespace imaging {
namespace {

constexpr std::uint64_t kBlockSide = 8;
constexpr std::uint64_t kBlockBytes = kBlockSide * kBlockSide * 2;

std::uint64_t DivideUp(std::uint64_t value, std::uint64_t by) { return (value + by - 1) / by; }
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t unit) { return DivideUp(value, unit) * unit; }

}  // namespace

std::uint64_t WholePictureCoefficientBytes(std::uint32_t width, std::uint32_t height,
                                           std::span<const ComponentSampling> components) {
  std::uint64_t mostAcross = 1, mostDown = 1;
  for (const ComponentSampling& c : components) {
    // Factors below 1 count as 1, here and in the second pass, which keeps the divisors above
    // zero.
    mostAcross = std::max<std::uint64_t>(mostAcross, static_cast<std::uint64_t>(std::max(c.horizontal, 1)));
    mostDown = std::max<std::uint64_t>(mostDown, static_cast<std::uint64_t>(std::max(c.vertical, 1)));
  }
  std::uint64_t bytes = 0;
  for (const ComponentSampling& c : components) {
    const auto across = static_cast<std::uint64_t>(std::max(c.horizontal, 1));
    const auto down = static_cast<std::uint64_t>(std::max(c.vertical, 1));
    const std::uint64_t blocksAcross = DivideUp(width * across, mostAcross * kBlockSide);
    const std::uint64_t blocksDown = DivideUp(height * down, mostDown * kBlockSide);
    // For 1920 x 1080 with factors 2x2, 1x1, 1x1, the first component has 240 x 135 blocks, padded
    // to 240 x 136, or 4177920 bytes. The others have 120 x 68 blocks each, and the total is
    // 6266880.
    bytes += RoundUp(blocksAcross, across) * RoundUp(blocksDown, down) * kBlockBytes;
  }
  return bytes;
}

}  // namespace imaging
