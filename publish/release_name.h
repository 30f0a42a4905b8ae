#pragma once
// A release folder is named after the UTC moment it was made, to the
// millisecond ("20261216T145706.123Z"), so that names sort in the order the
// releases were made.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace publish {

using Clock = std::chrono::system_clock;

std::string ReleaseName(Clock::time_point moment);
// The moment a release name stands for; nullopt for any other name.
std::optional<Clock::time_point> ParseReleaseName(std::string_view name);
inline bool IsReleaseName(std::string_view name) { return ParseReleaseName(name).has_value(); }

// How far the clock may have gone back and the names still follow it.
inline constexpr std::chrono::hours kClockSlip{24};

// The name for a release made now: after every existing one made up to a
// day ahead of the clock (a clock put back by less still sorts the newest
// last). A name further ahead is no one's to follow: the next name would
// run past what the names can hold.
std::string NextReleaseName(const std::vector<std::string>& existing, Clock::time_point now);

}  // namespace publish
