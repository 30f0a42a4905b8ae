/*
 * Checks the conversion between calendar fields and a TDateTime, a floating-point count of days,
 * in both directions. Most tests encode known fields and compare the formatted text, while others
 * compare the day number itself or expect EConvertError for bad fields and patterns. The last test
 * repeats the formatting in a child process under a foreign locale, where the text must stay the
 * same.
 */
#include "runtime/date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "runtime/exceptions.h"
#include "temp_dir.h"

// Nothing here asks for the current time: the time-zone tests need the zone
// to be chosen first inside their own child processes.

namespace {

// Formats in two pieces and joins them. The first gives 16 characters and the second 3, hence the
// length of 19 checked below.
std::string Clock(TDateTime t) { return FormatDateTime(" dd.mm.yy hh:nn:", t) + FormatDateTime("ss ", t); }

TEST(FormatDateTime, ClockText) {
  struct Case {
    TDateTime t;
    const char* text;
  };
  // The cases ending in 999 milliseconds must not round up to the next second, which at year's end
  // would also change the date. Only the last two digits of the year show, so 1899 and 9999 both
  // print 99.
  const Case cases[] = {
      {EncodeDateTime(2024, 3, 7, 9, 5, 2, 0), " 07.03.24 09:05:02 "},
      {EncodeDateTime(2024, 12, 31, 23, 59, 59, 999), " 31.12.24 23:59:59 "},
      {EncodeDateTime(2025, 1, 1, 0, 0, 0, 0), " 01.01.25 00:00:00 "},
      {EncodeDateTime(2000, 2, 29, 1, 2, 3, 500), " 29.02.00 01:02:03 "},
      {EncodeDateTime(1999, 10, 10, 12, 30, 45, 0), " 10.10.99 12:30:45 "},
      {EncodeDateTime(2107, 6, 1, 20, 0, 9, 0), " 01.06.07 20:00:09 "},
      {EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), " 30.12.99 00:00:00 "},
      {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), " 29.12.99 06:00:00 "},
      {EncodeDateTime(1, 1, 1, 0, 0, 0, 0), " 01.01.01 00:00:00 "},
      {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), " 31.12.99 23:59:59 "},
  };
  for (const Case& c : cases) {
    const std::string text = Clock(c.t);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 19u);
  }
}

TEST(FormatDateTime, EverySecondOfADaySurvivesTheFloatingPointDays) {
  for (const int year : {1970, 2024, 2099}) {
    // Most seconds have no exact binary fraction of a day, so cutting the fraction off could show
    // the second before. Second 86399 must come back as 23:59:59.
    for (int second = 0; second < 24 * 60 * 60; ++second) {
      const int h = second / 3600, n = second / 60 % 60, s = second % 60;
      char expected[16];
      std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", h, n, s);
      ASSERT_EQ(FormatDateTime("hh:nn:ss", EncodeDateTime(year, 3, 7, h, n, s, 0)), expected);
    }
  }
}

TEST(FormatDateTime, Tokens) {
  const TDateTime t = EncodeDateTime(2024, 3, 7, 9, 5, 2, 45);
  struct Case {
    const char* pattern;
    const char* text;
  };
  // The token mm depends on what precedes it: after hh it means minutes (05), after dd the month
  // (03). Letter case does not matter, and text in either kind of quotes is copied literally.
  const Case cases[] = {
      {"d.m.yyyy h:n:s", "7.3.2024 9:5:2"},
      {"DD.MM.YY HH:NN:SS", "07.03.24 09:05:02"},
      {"hh:mm", "09:05"},
      {"hh.mm dd.mm", "09.05 07.03"},
      {"ss.zzz z", "02.045 45"},
      {"'dd' \"hh\" dd", "dd hh 07"},
      {"at: ", "at: "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.text) << c.pattern;

  // Run lengths without a meaning and an unclosed quote throw instead of being copied through.
  for (const char* bad : {"ddd", "mmm", "y", "yyy", "hhh", "nnn", "sss", "zz", "'open"}) {
    EXPECT_THROW(FormatDateTime(bad, t), EConvertError) << bad;
  }
}

TEST(EncodeDateTime, DaysSince30December1899) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1, 0, 0, 0, 0), 2.0);
  EXPECT_EQ(EncodeDateTime(1970, 1, 1, 12, 0, 0, 0), 25569.5);
  // Before day zero the whole part carries the sign and the time is still counted forward from
  // midnight. 29 December is day -1 and 06:00 is a quarter, written -1.25 and not -0.75.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);

  // Each row has one field out of range, such as 29 February in 2023, which is no leap year, or a
  // year outside 1 to 9999.
  const int invalid[][7] = {
      {2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
      {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
      {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, -1, 0, 0, 0},
  };
  for (const auto& p : invalid) {
    EXPECT_THROW(EncodeDateTime(p[0], p[1], p[2], p[3], p[4], p[5], p[6]), EConvertError)
        << p[0] << '-' << p[1] << '-' << p[2] << ' ' << p[3] << ':' << p[4] << ':' << p[5];
  }
}

// Builds a German locale in a scratch directory when the machine has none.
bool UseForeignLocale(const TempDir& dir) {
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return true;
  }
  // The output name contains a slash, so localedef writes into the scratch directory and not into
  // the system's locale archive.
  const std::string command = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8") + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", (dir / "").c_str(), 1);
  // LOCPATH has to be set by now, since it is what makes setlocale look in the scratch directory.
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(FormatDateTime, IgnoresTheLocale) {
  const TDateTime t = EncodeDateTime(2024, 3, 7, 9, 5, 2, 0);
  TempDir dir;
  // The locale and LOCPATH belong to the whole process, so they are changed in a child and do not
  // reach the other tests. The child reports a missing locale as text, and the parent turns that
  // into a skip.
  const std::string text = InChild([&] {
    if (!UseForeignLocale(dir)) return std::string("no foreign locale");
    return Clock(t) + FormatDateTime("hh:nn:ss.zzz", t);
  });
  if (text == "no foreign locale") GTEST_SKIP() << "no locale other than C could be set up";
  EXPECT_EQ(text, " 07.03.24 09:05:02 09:05:02.000");
}

}  // namespace
