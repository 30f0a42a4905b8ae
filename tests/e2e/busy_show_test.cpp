// A show kept busy by its own slides: an interval far shorter than a slide's
// decoding. Each slide loaded still reaches the screen, and a typed key
// still ends the show at once.

#include <cstdlib>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class BusyShow : public SandboxedTest {};

// What an administrator who meant seconds writes, over slides as large as
// a 4K camera makes them.
TEST_F(BusyShow, TypedKeyEndsAOneMillisecondShowOfLargeSlides) {
  constexpr int kSlides = 3;
  WriteShow({.interval = "1\n", .slides = {}});
  for (int n = 1; n <= kSlides; ++n) WriteSlide(n, RgbImage(3840, 2160, SlideColour(n)));
  XServer x({.width = 1280, .height = 720});
  Program program(x);
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();

  // Each slide loaded reaches the screen: the ticks never starve the
  // repaint, so the slides come in their order and none is skipped.
  const auto events = WatchSlides(x, SlidePalette(), 3 * kSlides, 20s);
  std::vector<int> order = Slides(events);
  if (!order.empty() && order.front() == 0) order.erase(order.begin());  // before slide 1 was painted
  ASSERT_GE(order.size(), 2u * kSlides) << Describe(events);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 1] % kSlides + 1) << Describe(events);

  // Half a second is the bound the show promises, not a speed goal; a
  // sanitized build runs some four times slower and checks for leaks on exit.
  const auto bound = std::getenv("ASAN_OPTIONS") ? 2000ms : 500ms;
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(bound), 0) << program.Describe();
  EXPECT_EQ(program.Stdout(), "");
}

}  // namespace
}  // namespace e2e
