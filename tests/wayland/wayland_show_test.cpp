// The show under Wayland kiosk compositors, through XWayland: it fills the
// output with its slide, logo, clock and badge, a typed key ends it, the
// pointer is hidden over the slide, and an error box comes up above the
// slide and is answered with OK or Abort. Each test runs under cage and
// under sway (compositor.h); the output is looked at as the compositor
// shows it.

// GoogleTest first: Xlib's macros (None, Bool, True) would break its headers.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "compositor.h"
#include "harness.h"
#include "show.h"

namespace e2e {
namespace {

inline constexpr const char* kWaylandBlankingLine =
    "vitrana: under a Wayland compositor the show cannot keep the screen from blanking; turn off the compositor's "
    "idle blanking (see man vitrana)";

class WaylandShow : public SandboxedTest, public ::testing::WithParamInterface<CompositorKind> {};

// Whether the output shows the painted show: the slide at its centre and
// the logo's white in its box (the slide shows first, as the window's
// background, the logo once the window has painted).
bool ShowPainted(const RgbImage& screen) {
  if (screen.empty() || !Near(screen.at(screen.width() / 2, screen.height() / 2), kSlideColour, kJpegTolerance))
    return false;
  const Rect logo = LogoBox(screen.width());
  return screen.Count(logo.x, logo.y, logo.width, logo.height, kWhite, 8) > 0;
}

// The output once the show is painted on it; empty if it never is.
RgbImage WaitForShowOnOutput(const Compositor& compositor) {
  RgbImage screen;
  WaitUntil(
      [&] {
        screen = compositor.Screenshot();
        return ShowPainted(screen);
      },
      kPatience, std::chrono::milliseconds(100));
  return ShowPainted(screen) ? screen : RgbImage{};
}

TEST_P(WaylandShow, FillsTheOutputWithSlideLogoClockAndBadge) {
  WriteShow();
  Compositor compositor(GetParam());
  Program program(compositor);
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe() << compositor.Describe();
  const RgbImage screen = WaitForShowOnOutput(compositor);
  if (screen.empty()) SaveArtifact(compositor.Screenshot(), "output");
  ASSERT_FALSE(screen.empty()) << "the slide never showed at the output's centre";
  const int w = screen.width();
  const int h = screen.height();
  EXPECT_EQ(window->Geometry(), (Rect{0, 0, w, h}));

  // The slide reaches the output's edges wherever no overlay covers them.
  for (const auto& [x, y] : {std::pair{2, 2}, {w - 3, h / 2}, {w / 2, h - 3}, {w / 2, 2}})
    EXPECT_TRUE(Near(screen.at(x, y), kSlideColour, kJpegTolerance)) << x << "," << y << ": " << screen.at(x, y);
  // The logo, white on the slide, in its box at the top right...
  const Rect logo = LogoBox(w);
  EXPECT_GT(screen.Count(logo.x, logo.y, logo.width, logo.height, kWhite, 8), 2000);
  // ...the clock on its white ground at the bottom left, 100 pixels up...
  EXPECT_GT(screen.Count(0, h - 100, 200, 50, kWhite, 8), 2000);
  // ...and the badge's white letters at the bottom right.
  EXPECT_GT(screen.Count(w - 200, h - 30, 150, 25, kWhite, 60), 20);
  if (HasFailure()) SaveArtifact(screen, "output");
}

TEST_P(WaylandShow, TypedKeyEndsTheShow) {
  WriteShow();
  Compositor compositor(GetParam());
  Program program(compositor);
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe() << compositor.Describe();
  ASSERT_FALSE(WaitForShowOnOutput(compositor).empty());
  TapKey(compositor.display(), XK_q);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  // Blanking is the compositor's: the show says so, once.
  const std::string line = std::string(kWaylandBlankingLine) + "\n";
  EXPECT_EQ(program.Stderr(), line);
}

TEST_P(WaylandShow, PointerIsHiddenOverTheSlide) {
  WriteShow();
  Compositor compositor(GetParam());
  Program program(compositor);
  const auto window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << program.Describe() << compositor.Describe();
  const Rect area = window->Geometry();
  MovePointer(compositor.display(), area.width / 2, area.height / 2);
  EXPECT_TRUE(WaitUntil([&] { return CurrentCursor(compositor.display()).Blank(); }));
}

// Slide 2 is no JPEG: its tick opens the report box above slide 1. OK is
// typed (Return, the default button); Abort is pressed as a screen reader
// would.
class WaylandErrorBox : public SandboxedTest,
                        public ::testing::WithParamInterface<std::tuple<CompositorKind, const char*>> {};

TEST_P(WaylandErrorBox, ShowsAboveTheSlideAndIsAnswered) {
  const auto [kind, answer] = GetParam();
  WriteShow({.interval = "1000\n"});
  WriteFile(SlidePath(2), "not a picture");
  Compositor compositor(kind);
  AccessibilityBus bus(compositor);
  Program program(compositor, {.accessibility = &bus});
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe() << compositor.Describe();
  const auto box = program.WaitForDialog();
  ASSERT_TRUE(box) << program.Describe();

  // Seen on the output: the box's gray ground in the middle, where the
  // program and the compositor both centre it, the slide around it.
  constexpr Rgb kBoxGround{220, 218, 213};
  RgbImage screen;
  const bool boxShown = WaitUntil(
      [&] {
        screen = compositor.Screenshot();
        const int cx = screen.width() / 2;
        const int cy = screen.height() / 2;
        return screen.Count(cx - 150, cy - 50, 300, 100, kBoxGround, 8) > 10000 &&
               Near(screen.at(2, 2), kSlideColour, kJpegTolerance);
      },
      kPatience, std::chrono::milliseconds(100));
  if (!boxShown) SaveArtifact(screen, "output");
  EXPECT_TRUE(boxShown);

  if (std::string(answer) == "OK") {
    TapKey(compositor.display(), XK_Return);  // the default button
    EXPECT_TRUE(WaitUntil([&] { return !box->Viewable(); })) << program.Describe();
    EXPECT_TRUE(program.Running()) << program.Describe();
  } else {
    ASSERT_TRUE(PressDialogButton(bus, program.Pid(), "Abort"));
    EXPECT_EQ(program.WaitForExit(), 1) << program.Describe();
  }
}

std::string KindName(const ::testing::TestParamInfo<CompositorKind>& info) { return Name(info.param); }

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandShow, ::testing::Values(CompositorKind::kCage, CompositorKind::kSway),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Wayland, WaylandErrorBox,
                         ::testing::Combine(::testing::Values(CompositorKind::kCage, CompositorKind::kSway),
                                            ::testing::Values("OK", "Abort")),
                         [](const auto& tested) {
                           return std::string(Name(std::get<0>(tested.param))) + "_" + std::get<1>(tested.param);
                         });

}  // namespace
}  // namespace e2e
