// The start-up as a person and the file system see it: the refusal, the
// badge built from the version file's first line, the interval file in all
// its forms, the layout on several screens, and each failure of start-up
// with the window it leaves behind.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "show.h"
#include "startup_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr Rgb kSecondSlideColour{200, 60, 40};
// Text and logo strokes against a plain background.
constexpr int kInkTolerance = 24;
const char* const kReportTail = "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
const char* const kRefusal = "Необходима ОС Orvela Linux!";

// The kinds of entry a test puts at the version file's path.
enum class Marker { kAbsent, kFile, kDanglingLink, kLinkToFile, kDirectory };

void PlaceMarker(Marker marker, const std::string& content = "1.7.2\n") {
  // Links and directories are made here, not by WriteFile: make sure of the
  // private view first.
  if (!InPrivateFiles()) throw std::logic_error("the version file is only placed in the private view");
  RemovePath(kVersionFile);
  switch (marker) {
    case Marker::kAbsent:
      break;
    case Marker::kFile:
      WriteVersionFile(content);
      break;
    case Marker::kDanglingLink:
      RemovePath("/etc/orvela_version.target");
      fs::create_symlink("/etc/orvela_version.target", kVersionFile);
      break;
    case Marker::kLinkToFile:
      WriteFile("/etc/orvela_version.target", content);
      fs::create_symlink("/etc/orvela_version.target", kVersionFile);
      break;
    case Marker::kDirectory:
      fs::create_directory(kVersionFile);
      break;
  }
}

Rgb ScreenAt(const XServer& x, int px, int py) { return CaptureScreen(x.display(), {px, py, 1, 1}).at(0, 0); }

// A place on a screen of w x h where only the slide area shows, wherever
// the clock jumps: right of the clock, below the logo, above the badge.
Rgb SlideArea(const XServer& x, int w, int h) { return ScreenAt(x, w - 50, h / 2); }

enum class Area { kFirstSlide, kSecondSlide, kEmpty, kOther };
std::ostream& operator<<(std::ostream& out, Area a) {
  const char* names[] = {"slide 1", "slide 2", "empty", "something else"};
  return out << names[static_cast<int>(a)];
}

// The window's own colour: neither slide, and the same at both ends of the
// slide area.
Area SlideAreaShows(const XServer& x, int w, int h) {
  const Rgb c = SlideArea(x, w, h);
  if (Near(c, kSlideColour, kJpegTolerance)) return Area::kFirstSlide;
  if (Near(c, kSecondSlideColour, kJpegTolerance)) return Area::kSecondSlide;
  if (c == ScreenAt(x, 2, 2) && c == ScreenAt(x, w / 2, h / 2)) return Area::kEmpty;
  return Area::kOther;
}

bool AreaBecomes(const XServer& x, int w, int h, Area wanted, std::chrono::milliseconds deadline = kPatience) {
  return WaitUntil([&] { return SlideAreaShows(x, w, h) == wanted; }, deadline, 50ms);
}

// The badge's corner: 200 x 30 pixels from (W - 200, H - 30).
RgbImage BadgeArea(const XServer& x, int w, int h) { return CaptureScreen(x.display(), {w - 200, h - 30, 200, 30}); }

// The clock keeps changing its digits once a second. It is some 450
// pixels wide at the left edge, at a height that slide changes move.
bool ClockRuns(const XServer& x, int h) {
  const Rect digits{0, 0, 520, h};
  const RgbImage before = CaptureScreen(x.display(), digits);
  return WaitUntil(
      [&] {
        const RgbImage now = CaptureScreen(x.display(), digits);
        for (int y = 0; y < now.height(); ++y)
          for (int px = 0; px < now.width(); ++px)
            if (now.at(px, y) != before.at(px, y)) return true;
        return false;
      },
      3s, 100ms);
}

// The window is painted once its white logo is: what the slide area shows
// only means something from then on.
bool LogoDrawn(const XServer& x, int w) {
  return WaitUntil([&] {
    const RgbImage logo = CaptureScreen(x.display(), LogoBox(w));
    return logo.Count(0, 0, logo.width(), logo.height(), kWhite, 8) > 5000;
  });
}

// Each box's message also goes to standard error as one whole line.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// --- Refusal ---------------------------------------------------------------

struct RefusalCase {
  const char* name;
  Marker marker;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class MarkerRefusal : public SandboxedTest, public ::testing::WithParamInterface<RefusalCase> {};

// Nothing of the data directory is opened: the check comes before every
// read.
TEST_P(MarkerRefusal, ShowsTheMessageReadsNothingAndEndsWithFailure) {
  WriteShow({.version = std::nullopt, .interval = "300\n", .slides = {kSlideColour, kSecondSlideColour}});
  PlaceMarker(GetParam().marker);
  OpenedFiles opened(kDataDir);
  XServer x;
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), kRefusal);
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid()));
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(opened.Names(), std::set<std::string>{});
  EXPECT_TRUE(HasLine(program.Stderr(), std::string("vitrana: ") + kRefusal)) << "for the journal: " << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Startup, MarkerRefusal,
                         ::testing::Values(RefusalCase{"Absent", Marker::kAbsent},
                                           RefusalCase{"DanglingLink", Marker::kDanglingLink}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Failures of start-up --------------------------------------------------

struct ReportCase {
  const char* name;
  Marker marker;
  std::string interval;
  std::string message;           // as the box shows it, before the two lines of the report
  std::set<std::string> opened;  // in the data directory
  friend void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }
};

class StartupReport : public SandboxedTest {};
class StartFailure : public StartupReport, public ::testing::WithParamInterface<ReportCase> {};

// After OK the window comes up with what start-up did before the failure:
// full screen, the logo and the clock (which runs), but no badge and no
// slide; nothing after the failing step has read a file.
TEST_P(StartFailure, ThenTheWindowWithoutBadgeOrSlide) {
  const ReportCase& c = GetParam();
  WriteShow({.version = std::nullopt, .interval = c.interval, .slides = {kSlideColour}});
  PlaceMarker(c.marker);
  OpenedFiles opened(kDataDir);
  const int w = 800, h = 600;
  XServer x({.width = w, .height = h});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), c.message + kReportTail);
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "reported during start-up";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));

  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, w, h}; }));
  ASSERT_TRUE(LogoDrawn(x, w));
  EXPECT_EQ(SlideAreaShows(x, w, h), Area::kEmpty);
  const Rgb background = SlideArea(x, w, h);
  EXPECT_EQ(InkExtent(BadgeArea(x, w, h), background, kInkTolerance), Rect{}) << "no badge";
  EXPECT_TRUE(ClockRuns(x, h));
  EXPECT_EQ(SlideAreaShows(x, w, h), Area::kEmpty) << "no slide tick";
  EXPECT_EQ(opened.Names(), c.opened);
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_TRUE(HasLine(program.Stderr(), "vitrana: " + c.message)) << "for the journal: " << program.Stderr();
}

const std::set<std::string> kIntervalOnly = {"time.cfg"};

INSTANTIATE_TEST_SUITE_P(
    Startup, StartFailure,
    ::testing::Values(
        ReportCase{"MarkerIsADirectory", Marker::kDirectory, "300\n", "Access denied.", {}},
        ReportCase{"TrailingBlank", Marker::kFile, "15000 \n", "\"15000 \" is an invalid integer.", kIntervalOnly},
        ReportCase{"InnerBlank", Marker::kFile, "15 000\n", "\"15 000\" is an invalid integer.", kIntervalOnly},
        ReportCase{"ExponentBeforeCrLf", Marker::kFile, "1.5e4\r\n", "\"1.5e4\" is an invalid integer.", kIntervalOnly},
        ReportCase{"Negative", Marker::kFile, "-5\n", "No timers available.", kIntervalOnly},
        ReportCase{"WrapsToNegative", Marker::kFile, "2147483648\n", "No timers available.", kIntervalOnly}),
    [](const auto& param) { return std::string(param.param.name); });

// Abort in the report ends the program before its window is ever mapped.
TEST_F(StartupReport, AbortEndsBeforeTheWindowIsEverShown) {
  WriteShow({.interval = "-5\n"});
  XServer x;
  MappedWindows mapped(x);
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  ASSERT_TRUE(WaitForDialogText(bus, program.Pid())) << program.Describe();
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "Abort"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_EQ(mapped.Count(), 1) << "the report box alone";
}

// Slide 1 missing while slide 2 exists: its load fails last, so everything
// else is in place, the badge too; the slide area stays empty until the
// first slide tick shows slide 2.
TEST_F(StartupReport, MissingSlideOneThenSlideTwoAtTheFirstTick) {
  WriteShow({.interval = "4000\n", .slides = {}});
  WriteSlide(2, RgbImage(64, 48, kSecondSlideColour));
  const int w = 800, h = 600;
  XServer x({.width = w, .height = h});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), std::string("Unable to open file \"/opt/marvio/1.jpg\".") + kReportTail);
  EXPECT_FALSE(FindMainWindow(x.display(), program.Pid())) << "reported during start-up";
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  ASSERT_TRUE(LogoDrawn(x, w));
  ASSERT_EQ(SlideAreaShows(x, w, h), Area::kEmpty) << "(the slide tick came before the test looked?)";
  const Rgb background = SlideArea(x, w, h);
  EXPECT_NE(InkExtent(BadgeArea(x, w, h), background, kInkTolerance), Rect{}) << "the badge";
  EXPECT_TRUE(AreaBecomes(x, w, h, Area::kSecondSlide)) << SlideAreaShows(x, w, h);
}

// --- The badge -------------------------------------------------------------

// Runs the program on x with this version file until the show is up, and
// returns the badge's corner.
RgbImage BadgeFor(const XServer& x, Marker marker, const std::string& content) {
  PlaceMarker(marker, content);
  Program program(x);
  const int w = x.options().width, h = x.options().height;
  if (!WaitForShow(x, program)) {
    ADD_FAILURE() << program.Describe();
    return {};
  }
  const bool drawn = WaitUntil([&] { return InkExtent(BadgeArea(x, w, h), kSlideColour, kInkTolerance).width > 0; });
  EXPECT_TRUE(drawn) << "no badge for " << testing::PrintToString(content);
  const RgbImage badge = BadgeArea(x, w, h);
  const pid_t pid = program.Pid();
  program.Kill();
  // The next run must not see this one's window.
  EXPECT_TRUE(WaitUntil([&] { return ProgramWindows(x.display(), pid).empty(); }));
  return badge;
}

// Pixels of two pictures of one size that differ by more than tolerance.
int Differing(const RgbImage& a, const RgbImage& b, int tolerance) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += !Near(a.at(x, y), b.at(x, y), tolerance);
  return differing;
}

// Whether columns from to to (excluded) of two pictures are alike.
bool SameColumns(const RgbImage& a, const RgbImage& b, int from, int to) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = from; x < to; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// Where the text after the stored caption begins in a badge.
int VersionLeft(const RgbImage& badge, const Rect& caption) {
  const int from = caption.x + caption.width + 1;
  return InkExtent(badge, {from, 0, badge.width() - from, badge.height()}, kSlideColour, kInkTolerance).x;
}

int Right(const Rect& r) { return r.x + r.width; }

class StartupBadge : public SandboxedTest {};

// The badge reads "Kalvenor", one blank and the first line of the version
// file, taken as it stands.
TEST_F(StartupBadge, ShowsTheFirstLineAsItStands) {
  WriteShow();
  XServer x;
  const RgbImage reference = BadgeFor(x, Marker::kFile, "1.7.2");
  const RgbImage captionOnly = BadgeFor(x, Marker::kFile, "");
  const RgbImage blanks = BadgeFor(x, Marker::kFile, "   1.7.2\n");
  ASSERT_FALSE(HasFailure());
  const Rect caption = InkExtent(captionOnly, kSlideColour, kInkTolerance);
  ASSERT_GT(caption.width, 40) << SaveArtifact(captionOnly, "caption");
  // The stored caption comes first, as it stands.
  EXPECT_TRUE(SameColumns(reference, captionOnly, 0, Right(caption) + 1));
  EXPECT_TRUE(SameColumns(blanks, captionOnly, 0, Right(caption) + 1));

  // Leading blanks are kept: the same version text, three blanks further
  // right.
  const int versionLeft = VersionLeft(reference, caption);
  const int blank = (VersionLeft(blanks, caption) - versionLeft) / 3;
  EXPECT_GE(blank, 3) << SaveArtifact(blanks, "blanks");
  EXPECT_LE(blank, 12);
  EXPECT_EQ(Right(InkExtent(blanks, kSlideColour, kInkTolerance)) - VersionLeft(blanks, caption),
            Right(InkExtent(reference, kSlideColour, kInkTolerance)) - versionLeft);
  // One blank between the caption and the version: at least its width,
  // less than two.
  EXPECT_GE(versionLeft - Right(caption), blank) << SaveArtifact(reference, "reference");
  EXPECT_LT(versionLeft - Right(caption), 2 * blank);

  struct Row {
    const char* name;
    Marker marker;
    std::string content;
    const RgbImage& same;  // the badge it must equal
  };
  const Row rows[] = {
      {"line feed and more lines", Marker::kFile, "1.7.2\nfurther lines\n", reference},
      {"carriage return and line feed", Marker::kFile, "1.7.2\r\nfurther", reference},
      {"lone carriage return", Marker::kFile, "1.7.2\rfurther", reference},
      {"link to a readable file", Marker::kLinkToFile, "1.7.2\n", reference},
      {"a line end first", Marker::kFile, "\n1.7.2\n", captionOnly},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RgbImage badge = BadgeFor(x, row.marker, row.content);
    if (badge.empty()) continue;
    EXPECT_TRUE(SameColumns(badge, row.same, 0, badge.width())) << SaveArtifact(badge, "badge");
  }
}

// A single "&" is not drawn and underlines the character after it: the
// glyphs stand exactly as without it, and only a line under the one
// character is added.
TEST_F(StartupBadge, AmpersandUnderlinesTheNextCharacter) {
  WriteShow();
  XServer x;
  const RgbImage plain = BadgeFor(x, Marker::kFile, "17\n");
  const RgbImage second = BadgeFor(x, Marker::kFile, "1&7\n");
  const RgbImage first = BadgeFor(x, Marker::kFile, "&17\n");
  ASSERT_FALSE(HasFailure());
  const Rect text = InkExtent(plain, kSlideColour, kInkTolerance);
  // The differences from the plain badge.
  auto underline = [&](const RgbImage& marked) {
    Rect diff{};
    int left = 200, top = 30, right = -1, bottom = -1;
    for (int y = 0; y < 30; ++y)
      for (int px = 0; px < 200; ++px)
        if (!Near(marked.at(px, y), plain.at(px, y), 2)) {
          left = std::min(left, px), top = std::min(top, y);
          right = std::max(right, px), bottom = std::max(bottom, y);
        }
    if (right >= 0) diff = {left, top, right - left + 1, bottom - top + 1};
    return diff;
  };
  const Rect under7 = underline(second), under1 = underline(first);
  for (const Rect& u : {under7, under1}) {
    ASSERT_GT(u.width, 3) << "no underline; " << SaveArtifact(second, "1&7") << " " << SaveArtifact(first, "&17");
    EXPECT_LE(u.width, 16) << "one character wide";
    EXPECT_LE(u.height, 3) << "a line";
    EXPECT_GE(u.y, text.y + text.height - 1) << "under the glyphs, which stand as they are";
  }
  EXPECT_LT(under1.x + under1.width, under7.x + 3) << "the 1 comes before the 7";
  EXPECT_GE(under7.x + under7.width, text.x + text.width - 2) << "under the last character";
}

// --- The interval file -----------------------------------------------------

struct IntervalCase {
  const char* name;
  std::string interval;
  friend void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }
};

class StartupInterval : public SandboxedTest {};
class IntervalForm : public StartupInterval, public ::testing::WithParamInterface<IntervalCase> {};

// Each form means 300 milliseconds: the two slides take turns that often,
// about seven changes in two seconds; a misread value would give none
// (the stored 15000 or 0) or a blur of them.
TEST_P(IntervalForm, SlidesTakeTurnsAtTheReadInterval) {
  WriteShow({.interval = GetParam().interval, .slides = {kSlideColour, kSecondSlideColour}});
  const int w = 800, h = 600;
  XServer x({.width = w, .height = h});
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  int changes = 0;
  Area last = SlideAreaShows(x, w, h);
  const auto end = std::chrono::steady_clock::now() + 2100ms;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    const Area now = SlideAreaShows(x, w, h);
    ASSERT_TRUE(now == Area::kFirstSlide || now == Area::kSecondSlide) << now;
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 9);
}

INSTANTIATE_TEST_SUITE_P(Startup, IntervalForm,
                         ::testing::Values(IntervalCase{"DecimalBeforeCrLf", "300\r\n"},
                                           IntervalCase{"BlanksSignAndHex", " \t+0x12C\n"},
                                           IntervalCase{"DollarHex", "$12C"}, IntervalCase{"Binary", "%100101100\n"},
                                           IntervalCase{"Octal", "&454\n"},
                                           IntervalCase{"EndedByAZeroByte", std::string("300\0 and more\n", 14)}),
                         [](const auto& param) { return std::string(param.param.name); });

// The dialogs of a program, by their titles: the refusal has none, the
// error report the program's name.
std::vector<std::string> DialogTitles(const XServer& x, pid_t pid) {
  std::vector<std::string> titles;
  for (const XWindow& w : ProgramWindows(x.display(), pid))
    if (w.IsDialog()) titles.push_back(w.NetWmName());
  std::sort(titles.begin(), titles.end());
  return titles;
}

// Timers that are stopped for good, against one that keeps the stored 15000
// milliseconds: all run side by side, each on its own screen, until that
// one has shown slide 2. The files are read only at start-up, so each
// program's are written just before it starts.
//
// Two refusals are left open meanwhile, so that their slide tick comes
// inside the box's wait: one loads slide 1 into the window that is not
// shown; the other, run by a user who may not read slide 1, fails there,
// and its report opens over the refusal.
TEST_F(StartupInterval, StoppedForGoodWhileTheStoredIntervalTicks) {
  WriteShow({.version = std::nullopt, .interval = "15000\n", .slides = {kSlideColour, kSecondSlideColour}});
  ASSERT_EQ(chmod(SlidePath(1).c_str(), 0600), 0);
  const int w = 800, h = 600;
  enum class Expect { kFirstSlide, kSecondSlide, kEmpty, kRefusalOnly, kReportOverRefusal };
  struct Run {
    const char* name;
    Marker marker;
    std::string interval;
    bool report;  // the start-up fails; OK is pressed
    Expect afterwards;
    std::optional<uid_t> user = {};  // root unless set
    std::unique_ptr<XServer> x = {};
    std::unique_ptr<AccessibilityBus> bus = {};
    std::unique_ptr<Program> program = {};
  };
  Run runs[] = {
      {"refusal left open", Marker::kAbsent, "15000\n", false, Expect::kRefusalOnly},
      {"refusal left open, slide 1 unreadable", Marker::kAbsent, "15000\n", false, Expect::kReportOverRefusal, 65534},
      {"unreadable marker: the stored interval", Marker::kDirectory, "15000\n", true, Expect::kSecondSlide},
      {"0", Marker::kFile, "0\n", false, Expect::kFirstSlide},
      {"4294967296 is 0", Marker::kFile, "4294967296\n", false, Expect::kFirstSlide},
      {"-5", Marker::kFile, "-5\n", true, Expect::kEmpty},
      // Last, so that the others have run at least as long.
      {"15000", Marker::kFile, "15000\n", false, Expect::kSecondSlide},
  };
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    PlaceMarker(run.marker);
    WriteIntervalFile(run.interval);
    run.x = std::make_unique<XServer>(XServerOptions{.width = w, .height = h});
    if (run.user) {
      // The accessibility bus admits only its own user: watch the windows.
      run.program = std::make_unique<Program>(*run.x, ProgramOptions{.uid = run.user, .gid = run.user});
      ASSERT_TRUE(run.program->WaitForDialog()) << run.program->Describe();
      continue;
    }
    run.bus = std::make_unique<AccessibilityBus>(*run.x);
    run.program = std::make_unique<Program>(*run.x, ProgramOptions{.accessibility = run.bus.get()});
    // Wait until it has read its files.
    if (run.marker == Marker::kAbsent || run.report) {
      ASSERT_TRUE(WaitForDialogText(*run.bus, run.program->Pid())) << run.program->Describe();
      if (run.report) {
        ASSERT_TRUE(PressDialogButton(*run.bus, run.program->Pid(), "OK"));
      }
    } else {
      ASSERT_TRUE(WaitForShow(*run.x, *run.program)) << run.program->Describe();
    }
  }
  Run& control = runs[std::size(runs) - 1];
  ASSERT_TRUE(AreaBecomes(*control.x, w, h, Area::kSecondSlide, 20s)) << SlideAreaShows(*control.x, w, h);
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    const pid_t pid = run.program->Pid();
    switch (run.afterwards) {
      case Expect::kRefusalOnly: {
        const auto dialogs = ReadDialogs(*run.bus, pid);
        ASSERT_EQ(dialogs.size(), 1u) << "the refusal alone";
        EXPECT_EQ(dialogs[0].Text(), kRefusal);
        EXPECT_FALSE(FindMainWindow(run.x->display(), pid));
        ASSERT_TRUE(PressDialogButton(*run.bus, pid, "OK"));
        break;
      }
      case Expect::kReportOverRefusal: {
        const std::vector<std::string> both = {"", "vitrana"}, refusal = {""};
        ASSERT_TRUE(WaitUntil([&] { return DialogTitles(*run.x, pid) == both; }))
            << testing::PrintToString(DialogTitles(*run.x, pid));
        TapKey(run.x->display(), XK_Return);  // OK in the report, which has the keyboard
        ASSERT_TRUE(WaitUntil([&] { return DialogTitles(*run.x, pid) == refusal; }))
            << testing::PrintToString(DialogTitles(*run.x, pid));
        EXPECT_FALSE(FindMainWindow(run.x->display(), pid));
        TapKey(run.x->display(), XK_Return);
        break;
      }
      default:
        const Area expected = run.afterwards == Expect::kFirstSlide    ? Area::kFirstSlide
                              : run.afterwards == Expect::kSecondSlide ? Area::kSecondSlide
                                                                       : Area::kEmpty;
        EXPECT_EQ(SlideAreaShows(*run.x, w, h), expected);
        EXPECT_TRUE(ClockRuns(*run.x, h)) << run.program->Describe();
        continue;
    }
    EXPECT_EQ(run.program->WaitForExit(), 1) << run.program->Describe();
  }
}

// --- Layout ----------------------------------------------------------------

// The logo's visible extent in its 800 x 260 picture (alpha above 0).
Rect PictureInk(const char* file) {
  const RgbaImage picture = ReadPng(std::string(VITRANA_SOURCE_DIR "/resources/") + file);
  int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.at(x, y).a > 0) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

class StartupLayout : public SandboxedTest {};

// Everything is placed from the first monitor's width and height: the
// worked example of a 1920 x 1080 screen, another size, and monitor 0 of
// two. The boxes' edges are exact where the pointer changes shape (the
// arrow over them, none over the slide); the pixels show what is drawn in
// them, and the corners look the same on every screen.
TEST_F(StartupLayout, FollowsTheFirstMonitor) {
  WriteShow({.version = "1.7.2\n"});
  struct Screen {
    const char* name;
    XServerOptions options;
    int w, h;  // of monitor 0
  };
  const Screen screens[] = {
      {"1920x1080", {.width = 1920, .height = 1080}, 1920, 1080},
      {"1024x768", {.width = 1024, .height = 768}, 1024, 768},
      {"two-monitors", {.width = 1400, .height = 700, .monitors = {{0, 0, 800, 600}, {800, 0, 600, 700}}}, 800, 600},
  };
  // The logo is drawn at half size, its shadow 7 pixels right and down.
  const Rect logoInk = PictureInk("logo.png"), shadowInk = PictureInk("logo_shadow.png");
  std::optional<RgbImage> firstLogo, firstBadge;
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    XServer x(s.options);
    Program program(x);
    const auto window = WaitForShow(x, program);
    ASSERT_TRUE(window) << program.Describe();
    const int w = s.w, h = s.h;
    EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, w, h}; })) << window->Geometry();

    struct Edge {
      const char* what;
      int x, y;
      bool blank;
    };
    const Edge edges[] = {
        {"logo's top left", w - 435, 25, false},      {"left of the logo", w - 436, 25, true},
        {"above the logo", w - 435, 24, true},        {"shadow's bottom right", w - 29, 161, false},
        {"right of the shadow", w - 28, 161, true},   {"below the shadow", w - 29, 162, true},
        {"clock's top left", 0, h - 100, false},      {"above the clock", 0, h - 101, true},
        {"badge's top left", w - 200, h - 30, false}, {"left of the badge", w - 201, h - 30, true},
        {"above the badge", w - 200, h - 31, true},
    };
    for (const Edge& e : edges)
      EXPECT_TRUE(PointerBecomes(x, e.x, e.y, e.blank)) << e.what << " at " << e.x << "," << e.y;
    MovePointer(x.display(), w / 2, h / 2);

    const RgbImage screen = CaptureScreen(x.display());
    const Rect logos = InkExtent(screen, {w - 450, 10, 450, 170}, kSlideColour, kInkTolerance);
    EXPECT_NEAR(logos.x, w - 435 + logoInk.x / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(logos.y, 25 + logoInk.y / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(Right(logos), w - 428 + Right(shadowInk) / 2, 1) << SaveArtifact(screen, s.name);
    EXPECT_NEAR(logos.y + logos.height, 32 + (shadowInk.y + shadowInk.height) / 2, 1);
    EXPECT_EQ(screen.at(0, h - 100), kWhite) << "the clock's white box";
    const Rect badge = InkExtent(screen, {w - 230, h - 60, 230, 60}, kSlideColour, kInkTolerance);
    EXPECT_GE(badge.x, w - 200) << SaveArtifact(screen, s.name);
    EXPECT_LE(badge.x, w - 196);
    EXPECT_GE(badge.y, h - 30);
    EXPECT_LE(badge.y, h - 20);

    const RgbImage logoCorner = CaptureScreen(x.display(), {w - 440, 20, 440, 150});
    const RgbImage badgeCorner = BadgeArea(x, w, h);
    if (!firstLogo) {
      firstLogo = logoCorner;
      firstBadge = badgeCorner;
      continue;
    }
    EXPECT_EQ(Differing(logoCorner, *firstLogo, 2), 0) << "the logo's corner differs";
    EXPECT_EQ(Differing(badgeCorner, *firstBadge, 2), 0) << "the badge's corner differs";
  }
}

}  // namespace
}  // namespace e2e
