/*
 * Converts calendar parts to a day count held in a double, and prints such a value by a pattern.
 * Encoding checks the parts, then joins the day number and the time fraction; formatting splits
 * the value back into parts before it walks the pattern once, copying literals and replacing runs
 * of token letters. Both directions share the same epoch offset and report bad input as
 * EConvertError.
 */
#include "runtime/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "runtime/exceptions.h"

namespace {

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
// 1970-01-01 counted in days since 1899-12-30.
constexpr std::int64_t kUnixEpochDay = 25569;

struct DateTimeParts {
  int year, month, day, hour, minute, second, ms;
};

// The calendar check refuses days such as 30 February. 1970-01-01 is day 0 of sys_days and so
// returns 25569.
std::int64_t DayNumber(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid date %04d-%02d-%02d", year, month, day);
    throw EConvertError(text);
  }
  return std::chrono::sys_days{date}.time_since_epoch().count() + kUnixEpochDay;
}

// The whole part counts days and the fraction, with its sign dropped, the
// time of day; so dates before 1899-12-30 read as -days - fraction. Rounding
// to whole milliseconds first keeps 09:05:02 from printing as 09:05:01.
DateTimeParts Split(TDateTime t) {
  // NaN and infinity have no integer value, and the bound keeps the millisecond count, at most
  // about 2.6e14, well inside 64 bits.
  if (!std::isfinite(t) || std::fabs(t) > 3.0e6) throw EConvertError("Invalid date/time value");
  std::int64_t day;
  std::int64_t msOfDay;
  if (t >= 0) {
    // For example 1.5 becomes 129600000 ms, which is day 1 and 43200000 ms: 1899-12-31 12:00.
    const std::int64_t total = std::llround(t * static_cast<double>(kMsPerDay));
    day = total / kMsPerDay;
    msOfDay = total % kMsPerDay;
  } else {
    // For example -1.25 gives day -1 and 0.25 of a day, 21600000 ms: 1899-12-29 06:00.
    day = static_cast<std::int64_t>(std::trunc(t));
    msOfDay = std::llround((static_cast<double>(day) - t) * static_cast<double>(kMsPerDay));
    if (msOfDay >= kMsPerDay) {
      --day;
      msOfDay = 0;
    }
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day - kUnixEpochDay}}};
  // The value is below 86400000 here, so it fits an int.
  const auto ms = static_cast<int>(msOfDay);
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          ms / 3600000,
          ms / 60000 % 60,
          ms / 1000 % 60,
          ms % 1000};
}

// Changes ASCII letters only and ignores the locale, so bytes of UTF-8 text pass unaltered.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The width is a minimum: 5 at width 2 gives "05", while 123 at width 1 stays "123".
void AppendNumber(std::string& out, int value, int width) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, value);
  out += digits;
}

[[noreturn]] void BadPattern(const std::string& what, const std::string& pattern) {
  throw EConvertError("Unsupported " + what + " in date/time pattern \"" + pattern + "\"");
}

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  // Checked before DayNumber, because std::chrono::year holds a much smaller range than int.
  if (year < 1 || year > 9999) {
    char text[32];
    std::snprintf(text, sizeof text, "Invalid year %d", year);
    throw EConvertError(text);
  }
  const std::int64_t days = DayNumber(year, month, day);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid time %02d:%02d:%02d.%03d", hour, minute, second, ms);
    throw EConvertError(text);
  }
  // The sum is at most 86399999, so int arithmetic suffices; 06:00 gives 21600000 ms and the
  // fraction 0.25.
  const double fraction =
      static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + ms) / static_cast<double>(kMsPerDay);
  const auto whole = static_cast<double>(days);
  // Before day 0 the fraction is subtracted, as Split expects: 1899-12-29 06:00 is -1 - 0.25 =
  // -1.25.
  return days >= 0 ? whole + fraction : whole - fraction;
}

std::string FormatDateTime(const std::string& pattern, TDateTime t) {
  const DateTimeParts p = Split(t);
  std::string out;
  bool afterHour = false;  // "m" means minutes right after an hour token
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      // Only the same quote character closes the text, so the other kind can stand inside it.
      const std::size_t close = pattern.find(c, i + 1);
      if (close == std::string::npos) BadPattern("unclosed quote", pattern);
      out.append(pattern, i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    const char token = Lower(c);
    // Literals and quoted text leave afterHour as it is, which is why the "mm" in "hh:mm" still
    // means minutes.
    if (std::string_view("dmyhnsz").find(token) == std::string_view::npos) {
      out += c;  // ":" included: the time separator is always ":"
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == token) ++run;
    const std::string tokenText = pattern.substr(i, run);
    const bool oneOrTwo = run <= 2;
    // Runs of three or more also get 1, but the cases that use width have refused them by then.
    const int width = run == 2 ? 2 : 1;
    switch (token) {
      case 'd':
        if (!oneOrTwo) BadPattern("token \"" + tokenText + "\"", pattern);
        AppendNumber(out, p.day, width);
        break;
      case 'm':
        if (!oneOrTwo) BadPattern("token \"" + tokenText + "\"", pattern);
        // On 4 March at 09:05, "dd.mm hh:mm" gives "04.03 09:05".
        AppendNumber(out, afterHour ? p.minute : p.month, width);
        break;
      case 'y':
        if (run == 2)
          AppendNumber(out, p.year % 100, 2);
        else if (run == 4)
          AppendNumber(out, p.year, 4);
        else
          BadPattern("token \"" + tokenText + "\"", pattern);
        break;
      case 'h':
        if (!oneOrTwo) BadPattern("token \"" + tokenText + "\"", pattern);
        AppendNumber(out, p.hour, width);
        break;
      case 'n':
        if (!oneOrTwo) BadPattern("token \"" + tokenText + "\"", pattern);
        AppendNumber(out, p.minute, width);
        break;
      case 's':
        if (!oneOrTwo) BadPattern("token \"" + tokenText + "\"", pattern);
        AppendNumber(out, p.second, width);
        break;
      case 'z':
        // With 7 ms, "z" gives "7" and "zzz" gives "007"; two letters are refused.
        if (run == 1)
          AppendNumber(out, p.ms, 1);
        else if (run == 3)
          AppendNumber(out, p.ms, 3);
        else
          BadPattern("token \"" + tokenText + "\"", pattern);
        break;
    }
    // Only the latest token counts, so in "hh:mm:mm" the last run is the month again.
    afterHour = token == 'h';
    i += run;
  }
  return out;
}
