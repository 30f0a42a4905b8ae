// Files made by mistake or in malice: what is neither a file nor a
// directory at a fixed path, first lines of 50 MB, a decode bomb, and
// slides that change under the running show. Each has its outcome, no file
// freezes the show or drives it out of memory, and a typed key still ends it.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "show_probe.h"
#include "startup_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kReportTail =
    "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
// Far above what the show needs (some 60 MB; more under a sanitizer), far
// below what the faults cost: 2.5 GB and more for the decode bomb, 3.9 GB
// for a 50 MB interval line.
constexpr long kModestPeakKib = 512 * 1024;
constexpr std::size_t kHugeLine = 50 * 1000 * 1000;
const std::string kSlideTwoCannotBeOpened = "Unable to open file \"/opt/marvio/2.jpg\".";

std::string UnderPrivateView(const std::string& path) {
  if (!InPrivateFiles()) throw std::logic_error("refusing to touch " + path + " outside the private view");
  return path;
}

void MakeNamedPipe(const std::string& path) {
  RemovePath(UnderPrivateView(path));
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
}

void MakeLink(const std::string& path, const std::string& target) {
  RemovePath(UnderPrivateView(path));
  fs::create_symlink(target, path);
}

// A Unix socket bound at the path; the entry stays once it is closed.
void MakeSocket(const std::string& path) {
  RemovePath(UnderPrivateView(path));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("cannot bind a socket at " + path);
}

void MakeDirectory(const std::string& path) {
  RemovePath(UnderPrivateView(path));
  fs::create_directory(path);
}

// `head`, then bytes up to 50 MB without a line end, written in pieces.
void WriteHugeLine(const std::string& path, const std::string& head, char filler) {
  std::ofstream out(UnderPrivateView(path), std::ios::binary | std::ios::trunc);
  out << head;
  const std::string piece(1 << 20, filler);
  for (std::size_t written = head.size(); written < kHugeLine; written += piece.size()) out << piece;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// Rewrites a file in place, as an editor that truncates does: same inode,
// new bytes.
void RewriteInPlace(const std::string& path, const std::string& bytes) {
  std::ofstream out(UnderPrivateView(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot rewrite " + path);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tiny progressive JPEG whose frame header claims 65500 x 65500: decoding
// it as it claims needs some 16 GB at once.
void WriteDecodeBomb(const std::string& path) {
  WriteProgressiveJpeg(UnderPrivateView(path), 16, 16, SlideColour(5));
  std::string bytes = ReadAll(path);
  const std::size_t frame = bytes.find("\xFF\xC2");
  if (frame == std::string::npos) throw std::runtime_error("no progressive frame in " + path);
  bytes.replace(frame + 5, 4, "\xFF\xDC\xFF\xDC");  // height, width: 65500
  RewriteInPlace(path, bytes);
}

// The most memory the process has had resident (VmHWM), in KiB.
long PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class HostileFiles : public SandboxedTest {};

// --- The fixed paths at start-up --------------------------------------------

struct FixedPathCase {
  const char* name;
  const char* path;
  std::function<void(const std::string&)> make;
  std::string message;
  friend void PrintTo(const FixedPathCase& c, std::ostream* out) { *out << c.name; }
};

class FixedPath : public HostileFiles, public ::testing::WithParamInterface<FixedPathCase> {};

// Each is refused at once with the report a directory there gets; after OK
// the window comes up, memory stays modest, and a key ends the show.
TEST_P(FixedPath, IsReportedAtOnceAndTheShowGoesOn) {
  const FixedPathCase& c = GetParam();
  WriteShow();
  c.make(c.path);
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  const auto box = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(box) << program.Describe();
  EXPECT_EQ(box->Text(), c.message + kReportTail);
  EXPECT_LT(PeakResidentKib(program.Pid()), kModestPeakKib);
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  TapKey(x.display(), XK_q);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

const std::string kHugeInterval = std::string(511, '1');

INSTANTIATE_TEST_SUITE_P(
    Startup, FixedPath,
    ::testing::Values(FixedPathCase{"MarkerIsANamedPipe", kVersionFile, MakeNamedPipe, "Access denied."},
                      FixedPathCase{"MarkerIsASocket", kVersionFile, MakeSocket, "Access denied."},
                      FixedPathCase{"MarkerLinksToADevice", kVersionFile, [](auto& p) { MakeLink(p, "/dev/zero"); },
                                    "Access denied."},
                      FixedPathCase{"IntervalIsANamedPipe", kIntervalFile, MakeNamedPipe, "Access denied."},
                      FixedPathCase{"IntervalLinksToADevice", kIntervalFile, [](auto& p) { MakeLink(p, "/dev/zero"); },
                                    "Access denied."},
                      // The line is cut at 64 KiB, the box's line at 512 characters.
                      FixedPathCase{"IntervalOf50MegabyteLine", kIntervalFile,
                                    [](auto& p) { WriteHugeLine(p, "", '1'); }, "\"" + kHugeInterval + "\u2026"}),
    [](const auto& param) { return std::string(param.param.name); });

// A 50 MB version line: cut at 64 KiB, it makes a badge that runs off the
// screen, laid out at once, in modest memory.
TEST_F(HostileFiles, MarkerOf50MegabyteLineGivesABadgeAtOnce) {
  WriteShow({.version = std::nullopt});
  WriteHugeLine(kVersionFile, "", 'v');
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  const Rect badge{kWidth - 200, kHeight - 30, 200, 30};
  EXPECT_TRUE(WaitUntil([&] { return InkExtent(CaptureScreen(x.display(), badge), kSlideColour, 24).width > 190; }))
      << "the badge runs to the screen's edge";
  EXPECT_FALSE(FindDialog(x.display(), program.Pid())) << "no report";
  EXPECT_LT(PeakResidentKib(program.Pid()), kModestPeakKib);
  TapKey(x.display(), XK_q);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

// --- Slides changed under the running show ----------------------------------

enum class Outcome {
  kReported,       // a report with `message`; slide 1 stays; after OK the show goes on
  kPassedOver,     // no report: slide 2 counts as missing, slide 1 stays, the ticks go on
  kShownAtItsTurn  // slide 2 shows in `colour` at its next turn
};

struct FaultCase {
  const char* name;
  std::function<void()> fault;  // done while slide 3 is up, two ticks before slide 2 is loaded
  Outcome outcome;
  std::string message = {};
  Rgb colour = {};
  std::optional<uid_t> user = {};  // the program's user; root unless set
  // Makes, before the show starts, what the fault then only renames into
  // place: writing 50 MB may take longer than the ticks leave.
  std::function<void()> stage = {};
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

class RunningFault : public HostileFiles, public ::testing::WithParamInterface<FaultCase> {};

const std::string kSlideTwo = "/opt/marvio/2.jpg";
const std::string kStaged = "/opt/marvio/staged";

TEST_P(RunningFault, HasItsOutcomeAndTheShowGoesOn) {
  const FaultCase& c = GetParam();
  WriteShow({.interval = "300\n", .slides = {}});
  for (int n = 1; n <= 3; ++n) PutSlide(n, SlideColour(n));
  if (c.stage) c.stage();
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x, c.user);
  Program program(x, {.uid = c.user, .gid = c.user, .accessibility = &bus});
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
  // While slide 3 is up: the first tick, which loads slide 2 without testing
  // for it, is over, and two intervals are left before slide 2 is tested
  // for and loaded.
  const auto events = WatchSlides(x, SlidePalette(), 4, 15s, [&](const auto& seen) {
    if (seen.size() == 3) c.fault();
  });
  ASSERT_EQ(Slides(events), (std::vector<int>{1, 2, 3, 1})) << Describe(events);
  const int clockTop = events.back().settled.clockTop.value_or(-1);

  switch (c.outcome) {
    case Outcome::kReported: {
      const auto box = WaitForDialogText(bus, program.Pid());
      ASSERT_TRUE(box) << program.Describe();
      EXPECT_EQ(box->Text(), c.message + kReportTail);
      EXPECT_TRUE(Near(LookAtColumn(x).slide, SlideColour(1), kColourTolerance)) << "slide 1 stays";
      EXPECT_LT(PeakResidentKib(program.Pid()), kModestPeakKib);
      ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
      EXPECT_TRUE(WaitForSlide(x, 3)) << "the show goes on: " << program.Describe();
      break;
    }
    case Outcome::kPassedOver:
      EXPECT_TRUE(WaitUntil([&] { return LookAtColumn(x).clockTop != clockTop; }, 5s)) << "the ticks go on";
      EXPECT_TRUE(Near(LookAtColumn(x).slide, SlideColour(1), kColourTolerance)) << "slide 1 stays";
      EXPECT_FALSE(FindDialog(x.display(), program.Pid())) << "no report";
      break;
    case Outcome::kShownAtItsTurn:
      EXPECT_TRUE(WaitUntil([&] { return Near(LookAtColumn(x).slide, c.colour, kColourTolerance); }, 5s))
          << LookAtColumn(x).slide;
      EXPECT_FALSE(FindDialog(x.display(), program.Pid())) << "no report";
      break;
  }
  TapKey(x.display(), XK_q);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

// A slide's bytes, made beside the show.
std::string SlideBytes(Rgb colour) {
  const std::string aside = UnderPrivateView("/opt/marvio/aside");
  WriteJpeg(aside, RgbImage(64, 48, colour));
  std::string bytes = ReadAll(aside);
  RemovePath(aside);
  return bytes;
}

void RenameStagedToSlideTwo() { fs::rename(UnderPrivateView(kStaged), kSlideTwo); }

INSTANTIATE_TEST_SUITE_P(
    Show, RunningFault,
    ::testing::Values(FaultCase{.name = "ReplacedInPlace",
                                .fault = [] { RewriteInPlace(kSlideTwo, SlideBytes(SlideColour(4))); },
                                .outcome = Outcome::kShownAtItsTurn,
                                .colour = SlideColour(4)},
                      FaultCase{
                          .name = "Vanishes", .fault = [] { RemovePath(kSlideTwo); }, .outcome = Outcome::kPassedOver},
                      FaultCase{.name = "SymbolicLinkLoop",
                                .fault = [] { MakeLink(kSlideTwo, kSlideTwo); },
                                .outcome = Outcome::kPassedOver},
                      FaultCase{.name = "TurnedIntoADirectory",
                                .fault = [] { MakeDirectory(kSlideTwo); },
                                .outcome = Outcome::kReported,
                                .message = kSlideTwoCannotBeOpened},
                      FaultCase{.name = "MadeUnreadable",
                                .fault = [] { ::chmod(kSlideTwo.c_str(), 0000); },
                                .outcome = Outcome::kReported,
                                .message = kSlideTwoCannotBeOpened,
                                .user = 65534},
                      FaultCase{.name = "NamedPipe",
                                .fault = [] { MakeNamedPipe(kSlideTwo); },
                                .outcome = Outcome::kReported,
                                .message = kSlideTwoCannotBeOpened},
                      FaultCase{.name = "LinkToADevice",
                                .fault = [] { MakeLink(kSlideTwo, "/dev/zero"); },
                                .outcome = Outcome::kReported,
                                .message = kSlideTwoCannotBeOpened},
                      FaultCase{.name = "FiftyMegabytesOfNoPicture",
                                .fault = RenameStagedToSlideTwo,
                                .outcome = Outcome::kReported,
                                .message = "JPEG error.",
                                .stage = [] { WriteHugeLine(kStaged, "\xFF\xD8", 'x'); }},
                      FaultCase{.name = "DecodeBomb",
                                .fault = RenameStagedToSlideTwo,
                                .outcome = Outcome::kReported,
                                .message = "JPEG error.",
                                .stage = [] { WriteDecodeBomb(kStaged); }},
                      // Read only at start-up: nothing changes.
                      FaultCase{.name = "MarkerTurnedIntoADirectory",
                                .fault = [] { MakeDirectory(kVersionFile); },
                                .outcome = Outcome::kShownAtItsTurn,
                                .colour = SlideColour(2)}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
