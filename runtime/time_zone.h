#pragma once
// The local time zone, chosen once at first use: TZ when it is set (a zone
// file, or a zone name under TZDIR), else the zone named on the first line
// of /etc/timezone, else /etc/localtime. The chosen zone's rules apply at
// every conversion, so local time follows daylight-saving changes while the
// program runs.

#include <ctime>
#include <string>

#include "runtime/date_time.h"

// The current local time.
TDateTime Now();

// The local wall time of a moment given in UTC seconds plus milliseconds.
TDateTime LocalDateTime(std::time_t utcSeconds, int milliseconds);

// The TZ setting ":name" for the zone named on the first line of the given
// file, when zoneDir holds that zone; "" when the file is missing or
// unreadable, names nothing, or names a zone that is not there.
std::string TimezoneFileSetting(const std::string& timezoneFile, const std::string& zoneDir);
