/*
 * Converts between moments and release names, and picks a name that sorts after the recent ones.
 * Writing and parsing check each other: a parsed name counts only when writing its moment gives
 * the same text. NextReleaseName works on the parsed moments in whole milliseconds, the finest
 * step a name can show.
 */
#include "publish/release_name.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace publish {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kNameLength = 20;  // 8 + T + 6 + . + 3 + Z

bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers pass at most four checked digits, so the value cannot overflow.
int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::string ReleaseName(Clock::time_point moment) {
  const auto ms = std::chrono::floor<milliseconds>(moment).time_since_epoch().count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

std::optional<Clock::time_point> ParseReleaseName(std::string_view name) {
  // The length is tested first, which keeps the fixed positions below inside the text.
  if (name.size() != kNameLength || name[8] != 'T' || name[15] != '.' || name[19] != 'Z' ||
      !Digits(name.substr(0, 8)) || !Digits(name.substr(9, 6)) || !Digits(name.substr(16, 3))) {
    return std::nullopt;
  }
  std::tm utc{};
  utc.tm_year = Number(name.substr(0, 4)) - 1900;
  utc.tm_mon = Number(name.substr(4, 2)) - 1;
  utc.tm_mday = Number(name.substr(6, 2));
  utc.tm_hour = Number(name.substr(9, 2));
  utc.tm_min = Number(name.substr(11, 2));
  utc.tm_sec = Number(name.substr(13, 2));
  // timegm carries a field that is out of range over into the next: 20260231 becomes 3 March 2026,
  // whose name differs from the one given.
  const Clock::time_point moment = Clock::from_time_t(timegm(&utc)) + milliseconds(Number(name.substr(16, 3)));
  // Only the names ReleaseName writes: no 31 February, no 25 o'clock.
  if (ReleaseName(moment) != name) return std::nullopt;
  return moment;
}

std::string NextReleaseName(const std::vector<std::string>& existing, Clock::time_point now) {
  Clock::time_point moment = std::chrono::floor<milliseconds>(now);
  const Clock::time_point latest = moment + kClockSlip;
  std::vector<Clock::time_point> taken;
  for (const std::string& name : existing) {
    if (const auto made = ParseReleaseName(name); made && *made >= moment && *made <= latest) taken.push_back(*made);
  }
  std::sort(taken.begin(), taken.end());
  // Going up in order steps past each taken moment: from .100 with .100, .101 and .105 taken, the
  // moment becomes .101, .102 and then .106. Duplicates change nothing.
  for (const Clock::time_point made : taken) {
    if (made >= moment) moment = made + milliseconds(1);
  }
  return ReleaseName(moment);
}

}  // namespace publish
