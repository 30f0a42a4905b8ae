#include "runtime/time_zone.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/c_path.h"
#include "runtime/exceptions.h"
#include "runtime/text_file.h"

namespace {

constexpr const char* kTimezoneFile = "/etc/timezone";
constexpr const char* kDefaultZoneDir = "/usr/share/zoneinfo";

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsRegularFile(const std::string& path) {
  if (!FitsCString(path)) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// With TZ unset the C library reads only /etc/localtime, so the zone that
// /etc/timezone names is handed to it through TZ. The rules are then loaded
// once and applied at each conversion.
void ChooseZone() {
  if (std::getenv("TZ") == nullptr) {
    const char* dir = std::getenv("TZDIR");
    const std::string setting =
        TimezoneFileSetting(kTimezoneFile, dir != nullptr && *dir != '\0' ? dir : kDefaultZoneDir);
    if (!setting.empty()) ::setenv("TZ", setting.c_str(), 1);
  }
  ::tzset();
}

}  // namespace

std::string TimezoneFileSetting(const std::string& timezoneFile, const std::string& zoneDir) {
  std::string name;
  try {
    name = TrimBlanks(ReadFirstLine(timezoneFile));
  } catch (const EInOutError&) {
    return "";  // no usable file: the next source decides
  }
  if (name.empty()) return "";
  const std::string path = name.front() == '/' ? name : zoneDir + "/" + name;
  return IsRegularFile(path) ? ":" + name : "";
}

TDateTime LocalDateTime(std::time_t utcSeconds, int milliseconds) {
  static std::once_flag chosen;
  std::call_once(chosen, ChooseZone);
  std::tm local{};
  if (::localtime_r(&utcSeconds, &local) == nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "Time %lld out of range", static_cast<long long>(utcSeconds));
    throw EConvertError(text);
  }
  // A leap second of a "right/" zone shows as the last second of its minute.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second,
                        milliseconds);
}

TDateTime Now() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  return LocalDateTime(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000));
}
