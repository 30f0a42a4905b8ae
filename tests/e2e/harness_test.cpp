// The harness proved against a stand-in program whose behaviour is known, so
// that a failing end-to-end test points at the program, not at the harness.

#include "harness.h"

#include <gtest/gtest-spi.h>

#include <filesystem>

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a small command with known output under the harness and checks that what the harness sees
// and does agrees with it. The tests follow one path: start an XServer, start a Program on it,
// wait for a window or dialog where input is to follow, act, then compare the exit status and the
// printed text. The base fixture gives each test its own private /etc and /opt, so the fixed paths
// start out absent. The two parameterised fixtures derive from this one to repeat a single test
// body over typed keys and over sanitizer faults.
class HarnessTest : public SandboxedTest {};

ProgramOptions StandIn(std::vector<std::string> args) {
  ProgramOptions options;
  options.command = {VITRANA_STANDIN};
  options.command.insert(options.command.end(), args.begin(), args.end());
  return options;
}

TEST_F(HarnessTest, FixedPathsLandInThisTestsPrivateViewOnly) {
  const std::string root = EnvOr("VITRANA_SANDBOX_ROOT", "");
  // symlink_status looks at the entry itself, so even a dangling link at the path would count as
  // present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(kVersionFile)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(kDataDir)));
  WriteVersionFile("9.9\n");
  WriteIntervalFile("500\n");
  EXPECT_TRUE(fs::exists(root + "/private/etc/upper/orvela_version"));
  EXPECT_TRUE(fs::exists(root + "/private/opt/upper/marvio/time.cfg"));
  // Not in the view the whole suite shares, where a test running beside
  // this one would see it.
  EXPECT_FALSE(fs::exists(root + "/view/etc/upper/orvela_version"));
  EXPECT_FALSE(fs::exists(root + "/view/opt/upper/marvio"));
}

TEST_F(HarnessTest, ObservesABorderlessFullScreenWindow) {
  XServer x({.width = 640, .height = 480});
  Program program(x, StandIn({"window"}));
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, 640, 480}; })) << window->Geometry();
  EXPECT_EQ(window->NetWmName(), "Stand-in | 1");
  EXPECT_EQ(window->WmName(), "Stand-in | 1");
  const auto motif = window->MotifWmHints();
  ASSERT_TRUE(motif);
  EXPECT_TRUE(motif->SaysNoDecorations());
  const auto icons = window->NetWmIcons();
  // Must stop the test here: icons[0] below would be out of bounds on an empty list.
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].width, 32);
  EXPECT_EQ(icons[0].height, 28);
  EXPECT_EQ(icons[0].argb[0], 0xff0081b1u);

  // (300, 300) lies outside the green rectangle; waiting for its red keeps the single screen
  // capture below from being taken before the window is painted.
  ASSERT_TRUE(WaitUntil([&] { return window->Capture().at(300, 300) == kRed; }));
  const RgbImage screen = CaptureScreen(x.display());
  // The rectangle covers x 10 to 109 and y 10 to 59, so all 5000 pixels must be green, while (9,
  // 9) and (110, 60), one step outside opposite corners, must still be red.
  EXPECT_EQ(screen.Count(10, 10, 100, 50, kGreen), 100 * 50) << SaveArtifact(screen, "screen");
  EXPECT_EQ(screen.at(9, 9), kRed);
  EXPECT_EQ(screen.at(110, 60), kRed);

  // The cursor is blank over the red and visible over the green. Checking both shows that Blank()
  // tells them apart.
  MovePointer(x.display(), 300, 300);
  EXPECT_TRUE(WaitUntil([&] { return CurrentCursor(x.display()).Blank(); }));
  MovePointer(x.display(), 50, 30);
  EXPECT_TRUE(WaitUntil([&] { return !CurrentCursor(x.display()).Blank(); }));

  TapKey(x.display(), XK_a);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "key 97\n");
}

struct TypedKey {
  KeySym keysym;
  std::vector<KeySym> modifiers;
  bool numLock;
  unsigned code;  // what the program receives
  friend void PrintTo(const TypedKey& key, std::ostream* out) { *out << KeysymName(key.keysym); }
};

class HarnessKeys : public HarnessTest, public ::testing::WithParamInterface<TypedKey> {};

// Waiting for the window comes first, so the key has somewhere to land. Num Lock is set in every
// case, off as well as on, because it decides what a keypad key types.
TEST_P(HarnessKeys, TypesTheCharacter) {
  const TypedKey& key = GetParam();
  XServer x({.width = 320, .height = 240});
  Program program(x, StandIn({"window"}));
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  SetNumLock(x.display(), key.numLock);
  TapKey(x.display(), key.keysym, key.modifiers);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "key " + std::to_string(key.code) + "\n");
}

// Codes are printed in decimal: 0x444, the Cyrillic letter ef, is expected as "key 1092", and
// Ctrl+C as "key 3".
INSTANTIATE_TEST_SUITE_P(Keys, HarnessKeys,
                         ::testing::Values(TypedKey{XK_Return, {}, false, 13},
                                           TypedKey{XK_A, {}, false, 'A'},               // Shift added
                                           TypedKey{XK_c, {XK_Control_L}, false, 3},     // Ctrl+C
                                           TypedKey{XK_KP_7, {}, true, '7'},             // keypad, Num Lock on
                                           TypedKey{XK_Cyrillic_ef, {}, false, 0x444}),  // a key put on a spare code
                         [](const auto& param) { return KeysymName(param.param.keysym); });

TEST_F(HarnessTest, PublishesTwoMonitors) {
  // The monitors differ in size and neither matches the 1000 x 600 screen, so reporting the whole
  // screen or swapping the two would fail.
  XServer x({.width = 1000, .height = 600, .monitors = {{0, 0, 600, 600}, {600, 0, 400, 500}}});
  Program program(x, StandIn({"monitors"}));
  ASSERT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "monitors 2\nmonitor 0 0 600 600\nmonitor 600 0 400 500\n");
}

TEST_F(HarnessTest, SeesTheFullScreenStateUnderAWindowManager) {
  XServer x({.width = 640, .height = 480, .windowManager = true});
  Program program(x, StandIn({"window"}));
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->HasState("_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, 640, 480}; })) << window->Geometry();
}

TEST_F(HarnessTest, ReadsAndAnswersAMessageBox) {
  XServer x({.width = 800, .height = 600});
  // Declared before the program, which is given a pointer to it: locals are destroyed in reverse
  // order, so the bus outlives the program.
  AccessibilityBus bus(x);
  // The ampersand, the tags and the line break must come back unchanged; text read as markup would
  // lose the tags.
  ProgramOptions options = StandIn({"message", "Tom & <b>Jerry</b>\nsecond line"});
  options.accessibility = &bus;
  Program program(x, options);
  ASSERT_TRUE(program.WaitForDialog()) << program.Describe();
  const auto dialog = WaitForDialogText(bus, program.Pid());
  ASSERT_TRUE(dialog) << program.Describe();
  EXPECT_EQ(dialog->role, "alert");
  EXPECT_EQ(dialog->Text(), "Tom & <b>Jerry</b>\nsecond line");
  EXPECT_EQ(dialog->buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  EXPECT_EQ(program.WaitForExit(), 3) << program.Describe();
  EXPECT_EQ(program.Stdout(), "closed\n");
}

TEST_F(HarnessTest, ScreenSaverStartsAfterItsTimeout) {
  XServer x({.screenSaverSeconds = 1});
  EXPECT_FALSE(x.IsScreenSaverRunning());
  EXPECT_TRUE(WaitUntil([&] { return x.IsScreenSaverRunning(); }));
}

TEST_F(HarnessTest, RunsAProgramAsAnotherUser) {
  XServer x;
  Program program(x, {.command = {"/usr/bin/id", "-u"}, .uid = 65534, .gid = 65534});
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "65534\n");
}

struct Fault {
  const char* kind;
  const char* report;  // what the sanitizer's report says
  friend void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.kind; }
};

class HarnessSanitizerReports : public HarnessTest, public ::testing::WithParamInterface<Fault> {};

// In a sanitized build a report of the program fails the test, whatever
// status the program then ends with.
TEST_P(HarnessSanitizerReports, FailTheTest) {
  if (!SanitizedBuild()) GTEST_SKIP() << "not a sanitized build";
  // EXPECT_NONFATAL_FAILURE runs its statement in a static function of a local class, which can
  // reach neither this test object nor its automatic variables. The pointer is assigned separately
  // because a static's initialiser runs only once and would keep the first case's fault for the
  // later ones.
  static const Fault* fault;
  fault = &GetParam();
  // Passes only if the block raises exactly one non-fatal failure whose text contains the report.
  // The program is created inside the block, so a failure raised while it is destroyed is caught
  // too.
  EXPECT_NONFATAL_FAILURE(
      {
        XServer x;
        Program program(x, StandIn({"fault", fault->kind}));
        program.WaitForExit();
      },
      fault->report);
}

INSTANTIATE_TEST_SUITE_P(Faults, HarnessSanitizerReports,
                         ::testing::Values(Fault{"overflow", "heap-buffer-overflow"},
                                           Fault{"leak", "detected memory leaks"},
                                           Fault{"undefined", "runtime error: signed integer overflow"}),
                         [](const auto& param) { return std::string(param.param.kind); });

}  // namespace
}  // namespace e2e
