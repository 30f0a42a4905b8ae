// The clock as it shows: where each slide tick puts it, its text under
// foreign languages, and its time zone, chosen once at start and followed
// through a change to summer time while the show runs.
//
// Programs under comparison run side by side, each on an X server of the
// same size. Their clocks tick at different moments, so each one's boxes
// are collected until the clocks agree or a deadline passes: two clocks
// read the same when one of them showed, pixel for pixel, a box the other
// showed too.

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

bool SamePixels(const RgbImage& a, const RgbImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// A show of slide 1 that never changes, on a screen wide enough that the
// logo stays clear of the clock.
struct Show {
  std::unique_ptr<XServer> x;
  std::unique_ptr<Program> program;
};

Show StartShow(ProgramOptions options) {
  Show show{std::make_unique<XServer>(XServerOptions{.width = 1024, .height = 300}), nullptr};
  show.program = std::make_unique<Program>(*show.x, std::move(options));
  return show;
}

// The distinct clock boxes each show put up, in order, until done(boxes)
// holds or `until` has come.
using Boxes = std::vector<RgbImage>;
using Collected = std::vector<Boxes>;
Collected CollectClocks(const std::vector<Show>& shows, SteadyTime until,
                        const std::function<bool(const Collected&)>& done) {
  Collected boxes(shows.size());
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  WaitUntil(
      [&] {
        for (size_t i = 0; i < shows.size(); ++i) {
          auto clock = CaptureClock(*shows[i].x);
          if (!clock) continue;
          if (boxes[i].empty() || !SamePixels(boxes[i].back(), clock->pixels))
            boxes[i].push_back(std::move(clock->pixels));
        }
        return done(boxes);
      },
      std::max(left, 0ms));
  return boxes;
}

bool ShowedTheSame(const Boxes& a, const Boxes& b) {
  for (const RgbImage& x : a)
    for (const RgbImage& y : b)
      if (SamePixels(x, y)) return true;
  return false;
}

std::string Artifacts(const Collected& boxes) {
  std::string paths;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t k = 0; k < boxes[i].size(); ++k)
      paths += " " + SaveArtifact(boxes[i][k], "clock" + std::to_string(i) + "-" + std::to_string(k));
  return paths;
}

class Clock : public SandboxedTest {};

// Slides 1 and 2 take turns; each tick draws the clock a new top, which
// never lies in the bottom 100 pixels. On a low screen a third of the draws
// fall there and must be lifted.
TEST_F(Clock, EveryTickPutsItsTopInTheRulesRange) {
  const int h = 300;
  WriteShow({.interval = "150\n", .slides = {}});
  PutSlide(1, SlideColour(1));
  PutSlide(2, SlideColour(2));
  XServer x({.width = 640, .height = h});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  const auto events = WatchSlides(x, SlidePalette(), 32, 20s);
  ASSERT_EQ(events.size(), 32u) << Describe(events);
  EXPECT_EQ(events.front().settled.clockTop, h - 100) << "where start-up put it";
  std::set<int> tops;
  // The last event's look may precede its repaint; it is left out.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    const ShowColumn& look = events[i].settled;
    ASSERT_TRUE(look.clockTop) << Describe(events);
    EXPECT_GE(*look.clockTop, 1) << Describe(events);
    EXPECT_LE(*look.clockTop, h - 101) << Describe(events);
    EXPECT_EQ(look.clockHeight, events.front().settled.clockHeight) << "the whole box shows";
    tops.insert(*look.clockTop);
  }
  EXPECT_GE(tops.size(), 10u) << "a new draw on every tick: " << Describe(events);
}

// Under German (dates with four-digit years) and Persian (digits of its
// own, written right to left) the clock shows what it shows under C.
TEST_F(Clock, TextIsTheSameUnderForeignLanguages) {
  const std::string locales = PrivateHome() + "/locale";
  std::filesystem::create_directories(locales);
  {
    std::vector<std::unique_ptr<ChildProcess>> builds;
    for (const char* name : {"de_DE", "fa_IR"})
      builds.push_back(std::make_unique<ChildProcess>(
          ChildOptions{.argv = {"localedef", "-i", name, "-f", "UTF-8", locales + "/" + name + ".UTF-8"},
                       .env = {"PATH=" + EnvOr("PATH", "/usr/bin:/bin")}}));
    for (auto& build : builds) build->Wait(60s);  // warnings give status 1
  }
  for (const char* name : {"de_DE", "fa_IR"})
    ASSERT_TRUE(std::filesystem::exists(locales + "/" + name + ".UTF-8/LC_TIME"))
        << "localedef could not build " << name << " (Debian's locales package)";

  WriteShow();
  std::vector<Show> shows;
  const char* const languages[] = {"C.UTF-8", "de_DE.UTF-8", "fa_IR.UTF-8"};
  for (const char* locale : languages)
    shows.push_back(StartShow({.locale = locale, .timeZone = "Etc/UTC", .env = {{"LOCPATH", locales}}}));
  for (Show& show : shows) ASSERT_TRUE(WaitForShow(*show.x, *show.program)) << show.program->Describe();
  for (size_t i = 1; i < shows.size(); ++i) {
    std::ifstream maps("/proc/" + std::to_string(shows[i].program->Pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    ASSERT_NE(mapped.find(locales + "/" + languages[i] + "/LC_TIME"), std::string::npos)
        << languages[i] << " is not in use";
  }

  const auto allTheSame = [](const Collected& boxes) {
    return ShowedTheSame(boxes[1], boxes[0]) && ShowedTheSame(boxes[2], boxes[0]);
  };
  const auto boxes = CollectClocks(shows, std::chrono::steady_clock::now() + 5s, allTheSame);
  EXPECT_TRUE(ShowedTheSame(boxes[1], boxes[0])) << "German:" << Artifacts(boxes);
  EXPECT_TRUE(ShowedTheSame(boxes[2], boxes[0])) << "Persian:" << Artifacts(boxes);
}

// The zones of the summer-time test, compiled with zic. Whole days of
// offset keep the time of day of UTC and move only the date: Test/Seven is
// on a day of the month ending in 7, Test/Eight on the day after, and
// Test/Jump keeps Test/Seven's time until `jump`, where a summer time of one
// day begins. In the clock's face a 7 before "." is kerned closer, so the
// box is narrower on such a day: the width changes with the text.
int DaysToADayEndingInSeven(std::time_t from) {
  // 27 and the next month's 7 are at most 11 days apart.
  for (int k = 0; k <= 6; ++k)
    for (int days : {-k, k}) {
      const std::time_t t = from + days * 86400;
      std::tm day{};
      gmtime_r(&t, &day);
      if (day.tm_mday % 10 == 7) return days;
    }
  throw std::logic_error("no day ending in 7 within six days");
}

std::string CompileZones(std::time_t jump) {
  const int days = DaysToADayEndingInSeven(jump);
  std::tm at{};
  gmtime_r(&jump, &at);
  char rule[128];
  std::strftime(rule, sizeof rule, "Rule\tJ\t%Y\tonly\t-\t%b\t%d\t%H:%M:%Su\t24:00\tS\n", &at);
  const std::string seven = std::to_string(24 * days) + ":00";
  const std::string eight = std::to_string(24 * (days + 1)) + ":00";
  const std::string source = "Rule\tJ\t1970\tonly\t-\tJan\t1\t0:00u\t0\t-\n" + std::string(rule) + "Rule\tJ\t" +
                             std::to_string(at.tm_year + 1900 + 1) + "\tonly\t-\tJan\t1\t0:00u\t0\t-\n" +
                             "Zone\tTest/Jump\t" + seven + "\tJ\tJU%sT\n" + "Zone\tTest/Seven\t" + seven +
                             "\t-\tSVN\n" + "Zone\tTest/Eight\t" + eight + "\t-\tEGT\n";
  const std::string dir = PrivateHome() + "/zoneinfo";
  const std::string file = PrivateHome() + "/zones.zi";
  WriteFile(file, source);
  ChildProcess zic({.argv = {"zic", "-d", dir, file}, .env = {"PATH=" + EnvOr("PATH", "/usr/sbin:/usr/bin")}});
  if (zic.Wait(30s) != 0) throw std::runtime_error("zic failed: " + zic.Describe() + "\n" + source);
  return dir;
}

// The zone comes from TZ (a name under TZDIR, or a file), else from the zone
// that /etc/timezone names, and is chosen once at start: /etc/timezone
// changed later changes nothing. Its rules apply at every tick: when its
// summer time begins, each clock of that zone goes from the text and width
// of Test/Seven's clock to those of Test/Eight's.
TEST_F(Clock, FollowsItsZoneIntoSummerTime) {
  const std::time_t jump = std::time(nullptr) + 9;
  const auto jumpAt = std::chrono::steady_clock::now() + 9s;
  const std::string zones = CompileZones(jump);
  WriteFile("/etc/timezone", "Test/Jump\n");
  WriteShow();
  std::vector<Show> shows;
  shows.push_back(StartShow({.timeZone = "Test/Seven", .env = {{"TZDIR", zones}}}));
  shows.push_back(StartShow({.timeZone = "Test/Eight", .env = {{"TZDIR", zones}}}));
  shows.push_back(StartShow({.timeZone = "Test/Jump", .env = {{"TZDIR", zones}}}));
  shows.push_back(StartShow({.timeZone = zones + "/Test/Jump"}));
  shows.push_back(StartShow({.env = {{"TZDIR", zones}}}));
  for (Show& show : shows) ASSERT_TRUE(WaitForShow(*show.x, *show.program)) << show.program->Describe();
  WriteFile("/etc/timezone", "Test/Seven\n");
  ASSERT_LT(std::chrono::steady_clock::now() + 1500ms, jumpAt) << "the shows took too long to start";

  // Shows 2 to 4 read as show 0 before the jump and as show 1 after it.
  const auto allReadAs = [](size_t show) {
    return [show](const Collected& boxes) {
      for (size_t i = 2; i < boxes.size(); ++i)
        if (!ShowedTheSame(boxes[i], boxes[show])) return false;
      return true;
    };
  };
  const auto before = CollectClocks(shows, jumpAt - 300ms, allReadAs(0));
  const auto after = CollectClocks(shows, jumpAt + 6s, allReadAs(1));

  const char* const names[] = {"Test/Seven", "Test/Eight", "TZ name", "TZ file", "/etc/timezone"};
  for (size_t i = 2; i < shows.size(); ++i) {
    EXPECT_TRUE(ShowedTheSame(before[i], before[0])) << names[i] << " before:" << Artifacts(before);
    EXPECT_TRUE(ShowedTheSame(after[i], after[1])) << names[i] << " after:" << Artifacts(after);
  }
  int widestSeven = 0, narrowestEight = INT_MAX;
  for (const Collected* boxes : {&before, &after}) {
    for (const RgbImage& box : (*boxes)[0]) widestSeven = std::max(widestSeven, box.width());
    for (const RgbImage& box : (*boxes)[1]) narrowestEight = std::min(narrowestEight, box.width());
  }
  EXPECT_LT(widestSeven, narrowestEight) << "a day ending in 7 reads narrower";
}

}  // namespace
}  // namespace e2e
