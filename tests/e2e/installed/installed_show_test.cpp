// The show as the package installed it: the program at its installed path
// (VITRANA_INSTALLED_PROGRAM, else /usr/bin/vitrana) shows the demo slides,
// and ends with the statuses its user unit's restart rule is written for: 0
// after a typed key (not restarted), 1 after Abort and after the refusal
// (restarted). scripts/test-package runs these inside a sandbox into which
// it has installed the package.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 800, kHeight = 600;

std::string InstalledProgram() {
  const char* path = std::getenv("VITRANA_INSTALLED_PROGRAM");
  return path ? path : "/usr/bin/vitrana";
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class InstalledShow : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(InstalledProgram())) << InstalledProgram() << " is not installed";
  }
  ProgramOptions Options(const AccessibilityBus* bus = nullptr) {
    return {.command = {InstalledProgram()}, .accessibility = bus};
  }
};

void CopyDemoSlides() {
  for (int n = 1; n <= 4; ++n) {
    std::ifstream in(std::string(VITRANA_SOURCE_DIR) + "/demo/" + std::to_string(n) + ".jpg", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    WriteFile(SlidePath(n), bytes.str());
  }
}

// A place no overlay covers on this screen: right of the clock, between the
// logo and the badge.
Rgb SlideSample(const XServer& x) { return CaptureScreen(x.display(), {kWidth - 60, kHeight / 2, 1, 1}).at(0, 0); }

TEST_F(InstalledShow, ShowsTheDemoSlidesAndATypedKeyEndsItWithStatus0) {
  WriteVersionFile("12.4\n");
  WriteIntervalFile("500\n");
  CopyDemoSlides();
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x, Options());
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  // The slide area changes at least three times (from the background to
  // slide 1, then on): the show steps through the demo slides.
  std::vector<Rgb> seen;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Rgb now = SlideSample(x);
        if (seen.empty() || !Near(seen.back(), now, 24)) seen.push_back(now);
        return seen.size() >= 4;
      },
      10s, 50ms))
      << "slide colours seen: " << seen.size();
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  EXPECT_EQ(program.Stderr().find("vitrana: "), std::string::npos) << program.Stderr();
}

TEST_F(InstalledShow, AbortInAnErrorBoxEndsWithStatus1AndItsLineForTheJournal) {
  WriteVersionFile("12.4\n");
  WriteIntervalFile("-5\n");
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, Options(&bus));
  ASSERT_TRUE(WaitForDialogText(bus, program.Pid())) << program.Describe();
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "Abort"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_TRUE(HasLine(program.Stderr(), "vitrana: No timers available.")) << program.Stderr();
}

TEST_F(InstalledShow, RefusalEndsWithStatus1AndItsLineForTheJournal) {
  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, Options(&bus));
  ASSERT_TRUE(WaitForDialogText(bus, program.Pid())) << program.Describe();
  ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "OK"));
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_TRUE(HasLine(program.Stderr(), "vitrana: Необходима ОС Orvela Linux!")) << program.Stderr();
}

}  // namespace
}  // namespace e2e
