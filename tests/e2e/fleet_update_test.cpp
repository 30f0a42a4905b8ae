// A screen of a fleet takes new slides while it runs: every slide is written
// under a temporary name and renamed into place (as rsync --delay-updates or
// a configuration manager does), again and again, while the show changes
// slides at a short interval. The show never reads half a slide: no error
// box, and every slide it puts up is whole, its last row too.

#include <atomic>
#include <filesystem>
#include <thread>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSlides = 3;

class FleetUpdate : public SandboxedTest {};

// Rewrites every slide, round after round, each time in the next colour of
// the palette, through a staging folder inside the data directory.
class SlideReplacer {
 public:
  SlideReplacer() : thread_([this] { Run(); }) {}
  ~SlideReplacer() {
    stop_ = true;
    thread_.join();
  }
  int Rounds() const { return rounds_; }

 private:
  void Run() {
    const std::string staging = std::string(kDataDir) + "/.~tmp~";
    std::filesystem::create_directories(staging);
    // Large enough that writing one takes a while: a reader that could see
    // the file half-written would.
    RgbImage picture(1600, 1200);
    for (int round = 0; !stop_; ++round) {
      for (int n = 1; n <= kSlides && !stop_; ++n) {
        const Rgb colour = kSlideColours[(round + n) % std::size(kSlideColours)];
        picture = RgbImage(1600, 1200, colour);
        const std::string incoming = staging + "/" + std::to_string(n) + ".jpg";
        WriteJpeg(incoming, picture);
        std::filesystem::rename(incoming, SlidePath(n));
      }
      rounds_ = round + 1;
    }
  }

  std::atomic<bool> stop_ = false;
  std::atomic<int> rounds_ = 0;
  std::thread thread_;
};

TEST_F(FleetUpdate, SlidesReplacedByRenameWhileTheShowRunsAreAlwaysWhole) {
  WriteShow({.interval = "120\n", .slides = {}});
  for (int n = 1; n <= kSlides; ++n) PutSlide(n, SlideColour(n));
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();

  int torn = 0;
  std::vector<SlideEvent> events;
  {
    SlideReplacer replacer;
    events = WatchSlides(x, SlidePalette(), 40, 20s, [&](const auto& seen) {
      // The bottom row is decoded last: a slide read while it was being
      // written would leave it in the decoder's fill, not the slide's
      // colour, for as long as it is up. A slide being painted may show its
      // top a moment before the rest, so the look waits for the whole or
      // for the next slide.
      const Rgb colour = seen.back().colour;
      const auto shows = [&](int px, int py) {
        return Near(CaptureScreen(x.display(), {px, py, 1, 1}).at(0, 0), colour, kColourTolerance);
      };
      bool whole = false;
      WaitUntil(
          [&] {
            whole = shows(kWidth / 2, kHeight - 2) && shows(kWidth - 5, 200);
            return whole || !shows(1, 0);
          },
          2s, 1ms);
      if (!whole) ++torn;
    });
    EXPECT_GE(replacer.Rounds(), 5) << "slides were replaced while the show ran";
  }
  ASSERT_GE(events.size(), 40u) << "the show kept changing slides\n" << Describe(events);
  const std::vector<int> slides = Slides(events);
  EXPECT_EQ(std::count(slides.begin(), slides.end(), 0), 0) << Describe(events);
  EXPECT_EQ(torn, 0) << "slides seen incomplete";
  EXPECT_TRUE(program.Running()) << program.Describe();
  EXPECT_EQ(program.Stderr().find("vitrana: "), std::string::npos) << "an error box: " << program.Stderr();
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

}  // namespace
}  // namespace e2e
