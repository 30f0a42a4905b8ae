#pragma once

#include <cstdint>

// Seeds the generator from the current time in whole seconds.
void Randomize();
// A uniform draw from 0 to range - 1; 0 when range is not positive.
std::int32_t Random(std::int32_t range);
// Seeds the generator with a fixed value, for repeatable draws.
void RandSeed(std::uint32_t seed);
