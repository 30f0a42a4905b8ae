// The main window as the desktop sees it: borderless, titled, with its icon,
// covering monitor 0 with and without a window manager, and the pointer
// blank over the slide but the arrow over the logo, clock and badge.

#include <algorithm>

#include "show.h"

namespace e2e {
namespace {

class ShowWindow : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    if (HasFatalFailure()) return;
    WriteShow();
  }
};

TEST_F(ShowWindow, IsABorderlessTitledWindowWithItsIcon) {
  XServer x;
  Program program(x);
  const auto window = WaitForShow(x, program);
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_FALSE(window->OverrideRedirect());
  EXPECT_EQ(window->WmName(), kTitle);
  EXPECT_EQ(window->NetWmName(), kTitle);
  const auto motif = window->MotifWmHints();
  ASSERT_TRUE(motif) << "no decoration hint for the window manager";
  EXPECT_TRUE(motif->SaysNoDecorations());

  // The window icon (32 x 28, the blue frame of the board), not MAINICON.
  const auto icons = window->NetWmIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].width, 32);
  EXPECT_EQ(icons[0].height, 28);
  const auto frameBlue = std::count(icons[0].argb.begin(), icons[0].argb.end(), 0xff0081b1u);
  EXPECT_GT(frameBlue, 20);
  EXPECT_EQ(icons[0].argb[0] >> 24, 0u) << "the corner is transparent";
}

TEST_F(ShowWindow, CoversTheScreenWithoutAWindowManager) {
  XServer x({.width = 1024, .height = 768});
  Program program(x);
  const auto window = WaitForShow(x, program);
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_EQ(window->Geometry(), (Rect{0, 0, 1024, 768}));
  const RgbImage screen = CaptureScreen(x.display());
  // Slide colour at every corner the overlays leave free.
  for (auto [px, py] : {std::pair{0, 0}, {1023, 767}, {0, 767 - 110}, {1023 - 450, 0}})
    EXPECT_TRUE(Near(screen.at(px, py), kSlideColour, kJpegTolerance))
        << px << "," << py << " " << screen.at(px, py) << " " << SaveArtifact(screen, "screen");
}

TEST_F(ShowWindow, CoversMonitorZeroOfTwo) {
  XServer x({.width = 1400, .height = 700, .monitors = {{0, 0, 800, 600}, {800, 0, 600, 700}}});
  Program program(x);
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, 800, 600}; })) << window->Geometry();
  // Laid out for monitor 0: the logo's right edge 35 pixels from its edge.
  const Rect logo = LogoBox(800);
  MovePointer(x.display(), logo.x + logo.width - 1, logo.y + 60);
  EXPECT_TRUE(WaitUntil([&] { return !CurrentCursor(x.display()).Blank(); }));
}

TEST_F(ShowWindow, IsFullScreenUnderAWindowManager) {
  XServer x({.width = 1024, .height = 768, .windowManager = true});
  Program program(x);
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe();
  EXPECT_TRUE(WaitUntil([&] { return window->HasState("_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(WaitUntil([&] { return window->Geometry() == Rect{0, 0, 1024, 768}; })) << window->Geometry();
  // No frame: nothing but the slide at the very top of the screen.
  EXPECT_TRUE(WaitUntil([&] {
    return Near(CaptureScreen(x.display(), {512, 0, 1, 1}).at(0, 0), kSlideColour, kJpegTolerance);
  }));
  // The window manager hands the focus over in its own time; a key typed
  // before goes elsewhere.
  EXPECT_TRUE(WaitUntil([&] { return window->HasInputFocus(); }));
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

TEST_F(ShowWindow, PointerIsBlankOverTheSlideAndTheArrowOverTheOverlays) {
  XServer x({.width = 1024, .height = 768});
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  const int w = 1024, h = 768;
  const Rect logo = LogoBox(w), shadow = ShadowBox(w);
  // Blank right after showing, before the pointer moved at all.
  EXPECT_TRUE(WaitUntil([&] { return CurrentCursor(x.display()).Blank(); }));
  struct Place {
    const char* what;
    int x, y;
    bool blank;
  };
  const Place places[] = {
      {"slide", 500, 400, true},
      {"logo box, transparent corner", logo.x + 1, logo.y + 1, false},
      {"shadow box beyond the logo", shadow.x + shadow.width - 2, shadow.y + shadow.height - 2, false},
      {"slide left of the logo", logo.x - 2, logo.y + 60, true},
      {"clock box", 5, h - 100 + 5, false},
      {"badge", w - 200 + 3, h - 30 + 5, false},
      {"slide again", 500, 400, true},
  };
  for (const Place& p : places)
    EXPECT_TRUE(PointerBecomes(x, p.x, p.y, p.blank))
        << p.what << " should show " << (p.blank ? "no pointer" : "the arrow");
}

TEST_F(ShowWindow, WithoutADisplayEndsAtOnce) {
  XServer x;
  ProgramOptions options;
  options.noDisplay = true;
  Program program(x, options);
  const auto status = program.WaitForExit();
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_NE(*status, 0);
  EXPECT_NE(program.Stderr(), "");
  EXPECT_TRUE(program.Windows().empty());
}

}  // namespace
}  // namespace e2e
