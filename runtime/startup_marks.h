#pragma once
// Moments of the start-up, for the benchmark that splits the time to the
// first picture into its phases (bench/compare --account). Only a build
// configured with VITRANA_STARTUP_MARKS writes them; in any other build
// these calls are empty and cost nothing.
//
// Each mark is one line on standard error, "vitrana-mark NAME NS", NS being
// CLOCK_MONOTONIC in nanoseconds; the upload's spans add up to a total
// written as "vitrana-span upload NS" when the mark "slide" comes. Nothing
// more is written once the mark "painted" (the first paint) has been.

#include <cstdint>

#ifdef VITRANA_STARTUP_MARKS

void MarkStartup(const char* name) noexcept;
// Now, for a span that AddStartupUpload ends.
std::int64_t StartupClockNs() noexcept;
// Adds the time since `began` to the upload total.
void AddStartupUpload(std::int64_t began) noexcept;

#else

inline void MarkStartup(const char*) noexcept {}
inline std::int64_t StartupClockNs() noexcept { return 0; }
inline void AddStartupUpload(std::int64_t) noexcept {}

#endif
