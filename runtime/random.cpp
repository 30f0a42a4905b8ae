#include "runtime/random.h"

#include <ctime>

namespace {

// A 64-bit-state permuted congruential generator (output XSH RR, 32 bits):
// small, fast and statistically sound for screen positions.
class Pcg32 {
 public:
  void Seed(std::uint64_t seed) {
    state_ = 0;
    Next();
    state_ += seed;
    Next();
  }

  std::uint32_t Next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<unsigned>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

 private:
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

Pcg32& Generator() {
  static Pcg32 generator;
  return generator;
}

}  // namespace

void Randomize() { Generator().Seed(static_cast<std::uint64_t>(std::time(nullptr))); }

void RandSeed(std::uint32_t seed) { Generator().Seed(seed); }

std::int32_t Random(std::int32_t range) {
  if (range <= 0) return 0;
  const auto bound = static_cast<std::uint32_t>(range);
  // Draws below this threshold would make the low values more likely.
  const std::uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const std::uint32_t draw = Generator().Next();
    if (draw >= threshold) return static_cast<std::int32_t>(draw % bound);
  }
}
