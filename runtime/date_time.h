#pragma once

#include <string>

// Days since 1899-12-30 00:00 local wall time; the fraction is the time of
// day.
using TDateTime = double;

// Raises EConvertError when a part is out of range.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms);

// Formats with built-in settings, never the locale's:
//   d dd      day of the month (dd: two digits)
//   m mm      month; minutes when the last token before it was an hour
//   yy yyyy   year modulo 100 in two digits, or the full year in four
//   h hh      hour of a 24-hour clock
//   n nn      minutes
//   s ss      seconds
//   z zzz     milliseconds
//   :         the time separator, always ":"
//   "..." '...' text copied without the quotes
// Token letters may be upper or lower case; other characters are copied.
// A run of token letters of a length not listed raises EConvertError.
std::string FormatDateTime(const std::string& pattern, TDateTime t);
