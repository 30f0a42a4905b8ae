// How the show ends when its X connection is lost: with a status of its own
// that the unit does not restart on when the display went away, with the
// failure status that it restarts on when only its connection was closed.

#include "show.h"

namespace e2e {
namespace {

class DisplayLossTest : public SandboxedTest {};

// A window manager's force-quit (or xkill) closes the show's connection
// while the display lives on.
TEST_F(DisplayLossTest, AConnectionClosedWhileTheDisplayLivesEndsToBeStartedAgain) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour, kSlideColour}});
  XServer x;
  Program program(x, {.stderrAsJournal = true});
  const std::optional<XWindow> window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  XKillClient(x.display(), window->id());
  XSync(x.display(), False);
  EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  EXPECT_NE(program.Stderr().find("<3>vitrana: the connection to the X display " + x.name() +
                                  " was closed while the display lives"),
            std::string::npos)
      << program.Stderr();
}

}  // namespace
}  // namespace e2e
