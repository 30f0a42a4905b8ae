/*
 * Draws from one generator shared by all callers, which starts from its default seed and so
 * repeats its sequence until it is seeded.
 */
#include "runtime/random.h"

#include <ctime>
#include <random>

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace

void Randomize() { Generator().seed(static_cast<std::mt19937::result_type>(std::time(nullptr))); }

void RandSeed(std::uint32_t seed) { Generator().seed(seed); }

std::int32_t Random(std::int32_t range) {
  // Keeps the upper bound below from falling under 0.
  if (range <= 0) return 0;
  return std::uniform_int_distribution<std::int32_t>(0, range - 1)(Generator());
}
