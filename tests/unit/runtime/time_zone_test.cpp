/*
 * Tests the conversion from UTC to local time and how the zone is picked from TZ, /etc/timezone
 * and /etc/localtime. A converting test sets up its environment inside InChild, calls
 * LocalDateTime or Now there and returns text for the parent to compare. Utc makes the fixed input
 * times and LocalText formats the results. TimezoneFileSetting needs no child: it is given its own
 * files and zone directory in a TempDir.
 */
#include "runtime/time_zone.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "runtime/date_time.h"
#include "temp_dir.h"

// The zone is chosen at the first conversion of a process, so every check
// that converts runs in a child that sets its environment first.

namespace {

constexpr const char* kZoneDir = "/usr/share/zoneinfo";

// Takes the date as people write it. The tm struct counts years from 1900 and months from 0, so
// March 2024 is stored as 124 and 2. timegm reads the fields as UTC, so the zone in force does not
// change the result.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return ::timegm(&t);
}

// The fixed 250 milliseconds must come back as .250, which shows that the fraction survives the
// conversion.
std::string LocalText(std::time_t utc) { return FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", LocalDateTime(utc, 250)); }

// The Berlin clock across both changes of 2024, read in one process after
// the zone was chosen in winter.
std::string BerlinChanges() {
  std::string out;
  // Berlin changes its clock at 01:00 UTC, and each pair takes the last second before and the
  // first one after. In March 01:59:59 is followed by 03:00:00, and in October 02:59:59 by
  // 02:00:00.
  for (const std::time_t utc : {Utc(2024, 1, 15, 12, 0, 0), Utc(2024, 3, 31, 0, 59, 59), Utc(2024, 3, 31, 1, 0, 0),
                                Utc(2024, 10, 27, 0, 59, 59), Utc(2024, 10, 27, 1, 0, 0)}) {
    out += LocalText(utc) + "|";
  }
  return out;
}

constexpr const char* kBerlin2024 =
    "15.01.2024 13:00:00.250|31.03.2024 01:59:59.250|31.03.2024 03:00:00.250|"
    "27.10.2024 02:59:59.250|27.10.2024 02:00:00.250|";

bool HaveZone(const char* name) { return std::filesystem::exists(std::string(kZoneDir) + "/" + name); }

TEST(LocalDateTime, FollowsDaylightSavingChangesOfTheZoneInTZ) {
  if (!HaveZone("Europe/Berlin")) GTEST_SKIP() << "no zone data for Europe/Berlin";
  struct Setting {
    const char* tz;
    const char* tzdir;  // nullptr: unset
  };
  // Four ways to write the same zone, which must all give the same clock; the last is found only
  // through TZDIR.
  const Setting settings[] = {
      {"Europe/Berlin", nullptr},
      {":Europe/Berlin", nullptr},
      {"/usr/share/zoneinfo/Europe/Berlin", nullptr},
      {"Berlin", "/usr/share/zoneinfo/Europe"},
  };
  for (const Setting& s : settings) {
    const std::string text = InChild([&] {
      ::setenv("TZ", s.tz, 1);
      // The child inherits the environment of the test program, so a TZDIR set there has to be
      // removed.
      if (s.tzdir != nullptr)
        ::setenv("TZDIR", s.tzdir, 1);
      else
        ::unsetenv("TZDIR");
      return BerlinChanges();
    });
    EXPECT_EQ(text, kBerlin2024) << "TZ=" << s.tz;
  }
}

TEST(LocalDateTime, PosixRuleInTZ) {
  // This rule states its zero offset itself and needs no zone file, so the test has no skip.
  const std::string text = InChild([] {
    ::setenv("TZ", "UTC0", 1);
    return LocalText(Utc(2024, 3, 7, 9, 5, 2));
  });
  EXPECT_EQ(text, "07.03.2024 09:05:02.250");
}

TEST(Now, IsTheCurrentLocalTime) {
  if (!HaveZone("America/New_York")) GTEST_SKIP() << "no zone data for America/New_York";
  const std::string text = InChild([] {
    ::setenv("TZ", "America/New_York", 1);
    // The precise clock on both sides: time() reads a coarse one that can
    // lag it by a tick, so at the turn of a second it would bracket wrongly.
    auto clockNow = [] {
      std::timespec t{};
      std::timespec_get(&t, TIME_UTC);
      // The division drops the rest, so 999999999 nanoseconds give 999 and never a full 1000
      // milliseconds.
      return LocalDateTime(t.tv_sec, static_cast<int>(t.tv_nsec / 1000000));
    };
    // The exact time cannot be known in advance, so Now must lie between two readings. Equality
    // counts as well, since all three may fall within one millisecond.
    const TDateTime before = clockNow();
    const TDateTime now = Now();
    const TDateTime after = clockNow();
    return std::string(before <= now && now <= after ? "ok" : "outside");
  });
  EXPECT_EQ(text, "ok");
}

TEST(TimezoneFileSetting, NamesAZoneThatExists) {
  TempDir dir;
  std::filesystem::create_directories(dir / "zones/Europe");
  // Just the four bytes that open a zone file; this must be enough for the zone to be accepted.
  dir.Write("zones/Europe/Berlin", "TZif");
  const std::string zones = dir / "zones";
  struct Case {
    const char* what;
    std::string file;
    std::string setting;
  };
  // An accepted zone comes back with a colon in front, the form TZ uses for a zone file, and an
  // unusable one as an empty text. Case g has a valid zone on its second line, which must not be
  // used.
  const Case cases[] = {
      {"a zone name", dir.Write("a", "Europe/Berlin\n"), ":Europe/Berlin"},
      {"blanks and CR around it", dir.Write("b", " Europe/Berlin\t\r\n"), ":Europe/Berlin"},
      {"an absolute zone file", dir.Write("c", zones + "/Europe/Berlin"), ":" + zones + "/Europe/Berlin"},
      {"a zone that is not there", dir.Write("d", "Mars/Olympus\n"), ""},
      {"a directory, not a zone", dir.Write("e", "Europe\n"), ""},
      {"an empty file", dir.Write("f", ""), ""},
      {"a blank first line", dir.Write("g", "  \nEurope/Berlin\n"), ""},
      {"no file", dir / "missing", ""},
      {"a directory instead of the file", zones, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TimezoneFileSetting(c.file, zones), c.setting) << c.what;
}

// Gives the calling child private copies of /etc and /opt; false when that
// cannot be done, and then nothing may be written there.
bool PrivateEtc() {
  // The separate mount namespace has to come first, so that later mounts apply to this child and
  // not to the whole system.
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Makes the entire mount tree private; shared mounts would otherwise pass changes made here back
  // to the original namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // The script is started from this process and so works in the same mount namespace. Its output
  // is dropped because just the exit status counts.
  const std::string command = std::string(VITRANA_SOURCE_DIR) + "/scripts/sandbox --fresh-view >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(LocalDateTime, WithoutTZTheSystemFilesChooseTheZone) {
  const char* sandbox = std::getenv("VITRANA_SANDBOX");
  if (sandbox == nullptr || std::string(sandbox) != "1")
    GTEST_SKIP() << "rewrites /etc/timezone and /etc/localtime: runs only under scripts/sandbox";
  if (!HaveZone("Europe/Berlin") || !HaveZone("America/New_York"))
    GTEST_SKIP() << "no zone data for Europe/Berlin and America/New_York";
  struct Case {
    const char* what;
    const char* tz;         // nullptr: unset
    const char* timezone;   // first line of /etc/timezone; nullptr: no file
    const char* localtime;  // zone /etc/localtime links to; nullptr: no link
    const char* shown;      // at 2024-07-01 12:00:00 UTC
  };
  // In July Berlin is two hours ahead of UTC and New York four behind, so 12:00 UTC shows as 14:00
  // or 08:00. The hour therefore tells which source chose the zone, and 12:00 means that none did.
  const Case cases[] = {
      {"/etc/timezone first", nullptr, "Europe/Berlin", "America/New_York", "14:00"},
      {"then /etc/localtime", nullptr, nullptr, "America/New_York", "08:00"},
      {"a zone that is not there", nullptr, "Mars/Olympus", "America/New_York", "08:00"},
      {"TZ before both", "America/New_York", "Europe/Berlin", "Europe/Berlin", "08:00"},
      {"neither file", nullptr, nullptr, nullptr, "12:00"},
  };
  for (const Case& c : cases) {
    const std::string shown = InChild([&] {
      // Must succeed before the removals below, which would otherwise delete the machine's own
      // files.
      if (!PrivateEtc()) return std::string("no private /etc");
      // Both files go first, so a row starts with neither and adds what it names; removing a file
      // that is not there is no error.
      std::filesystem::remove("/etc/timezone");
      std::filesystem::remove("/etc/localtime");
      if (c.timezone != nullptr) std::ofstream("/etc/timezone") << c.timezone << "\n";
      if (c.localtime != nullptr)
        std::filesystem::create_symlink(std::string(kZoneDir) + "/" + c.localtime, "/etc/localtime");
      if (c.tz != nullptr)
        ::setenv("TZ", c.tz, 1);
      else
        ::unsetenv("TZ");
      ::unsetenv("TZDIR");
      return FormatDateTime("hh:nn", LocalDateTime(Utc(2024, 7, 1, 12, 0, 0), 0));
    });
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

}  // namespace
