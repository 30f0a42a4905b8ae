#pragma once
// When a periodic tick is due next: on the grid of the first due time, so
// slow handlers cause no drift, and past the present, so ticks missed while
// the loop was busy collapse into the one that is running.

#include <cstdint>

// All times in microseconds of one monotonic clock; interval > 0.
std::int64_t NextDueTime(std::int64_t previousDue, std::int64_t interval, std::int64_t now);
