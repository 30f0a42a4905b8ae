/*
 * Reads the show off the screen and writes slides while it runs. LookAtColumn captures the
 * one-pixel column at x = 1, whose top pixel gives the slide's colour and whose white run gives
 * the clock. WaitForSlide, CaptureClock and WatchSlides build on it, and WatchSlides turns
 * repeated looks into one event per slide change.
 */
#include "show_probe.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

int PaletteIndex(const std::vector<Rgb>& palette, Rgb colour) {
  for (size_t i = 0; i < palette.size(); ++i)
    if (Near(palette[i], colour, kColourTolerance)) return static_cast<int>(i) + 1;
  return 0;
}

// Slide 0 stands for any colour outside the palette, so two such looks are one event only if their
// colours match as well.
bool SameEvent(const SlideEvent& last, int slide, Rgb colour) {
  if (slide != last.slide) return false;
  return slide != 0 || Near(colour, last.colour, kColourTolerance);
}

}  // namespace

ShowColumn LookAtColumn(const XServer& x) {
  const int height = x.options().height;
  const RgbImage column = CaptureScreen(x.display(), {1, 0, 1, height});
  ShowColumn look;
  look.slide = column.at(0, 0);
  for (int y = 0; y < height; ++y) {
    // The first pure white pixel starts the clock and the unbroken run below it gives the height:
    // white rows 500 to 566 make clockTop 500 and clockHeight 67.
    if (column.at(0, y) != kWhite) continue;
    look.clockTop = y;
    while (y < height && column.at(0, y) == kWhite) ++y, ++look.clockHeight;
    break;
  }
  return look;
}

bool WaitForSlide(const XServer& x, int number) {
  return WaitUntil([&] { return Near(LookAtColumn(x).slide, SlideColour(number), kColourTolerance); });
}

std::optional<ClockImage> CaptureClock(const XServer& x) {
  const ShowColumn look = LookAtColumn(x);
  if (!look.clockTop) return std::nullopt;
  const int screenWidth = x.options().width;
  const RgbImage rows = CaptureScreen(x.display(), {0, *look.clockTop, screenWidth, look.clockHeight});
  // The width is measured along the box's top row and ends at the first pixel that is not pure
  // white.
  int width = 0;
  while (width < screenWidth && rows.at(width, 0) == kWhite) ++width;
  ClockImage clock{.top = *look.clockTop, .pixels = RgbImage(width, look.clockHeight)};
  for (int y = 0; y < look.clockHeight; ++y)
    for (int x0 = 0; x0 < width; ++x0) clock.pixels.set(x0, y, rows.at(x0, y));
  return clock;
}

std::string Describe(const std::vector<SlideEvent>& events) {
  std::ostringstream text;
  for (const SlideEvent& e : events) {
    if (&e != &events.front()) text << ", ";
    if (e.slide != 0) {
      text << e.slide;
    } else {
      text << e.colour;
    }
    if (e.settled.clockTop) text << " (clock at " << *e.settled.clockTop << ")";
  }
  return "[" + text.str() + "]";
}

std::vector<int> Slides(const std::vector<SlideEvent>& events) {
  std::vector<int> slides;
  for (const SlideEvent& e : events) slides.push_back(e.slide);
  return slides;
}

std::vector<SlideEvent> WatchSlides(const XServer& x, const std::vector<Rgb>& palette, size_t count,
                                    std::chrono::milliseconds deadline,
                                    const std::function<void(const std::vector<SlideEvent>&)>& onEvent) {
  std::vector<SlideEvent> events;
  std::vector<ShowColumn> looks;  // at the slide up now
  WaitUntil(
      [&] {
        const ShowColumn look = LookAtColumn(x);
        const int slide = PaletteIndex(palette, look.slide);
        if (!events.empty() && SameEvent(events.back(), slide, look.slide)) {
          looks.push_back(look);
          // Takes the look from the middle of the slide's time, away from the changes at either
          // end: of five looks, index 5 / 2 = 2, the third. The last event awaited keeps its first
          // look, since the watch ends there.
          events.back().settled = looks[looks.size() / 2];
          return false;
        }
        looks = {look};
        events.push_back({slide, look.slide, look});
        if (onEvent) onEvent(events);
        return events.size() >= count;
      },
      deadline, std::chrono::milliseconds(2));
  return events;
}

void PutSlide(int number, Rgb colour) {
  if (!InPrivateFiles()) throw std::runtime_error("slides are written only in the private view");
  // The JPEG is finished under another name and then renamed into place, so a running program that
  // opens the slide finds the old picture or the whole new one, not a part.
  const std::string incoming = std::string(kDataDir) + "/.incoming.jpg";
  std::filesystem::create_directories(kDataDir);
  WriteJpeg(incoming, RgbImage(64, 48, colour));
  std::filesystem::rename(incoming, SlidePath(number));
}

void WriteProgressiveJpeg(const std::string& path, int width, int height, Rgb colour) {
  if (!InPrivateFiles()) throw std::runtime_error("pictures are written only in the private view");
  WriteSolidProgressiveJpeg(path, width, height, colour);
}

}  // namespace e2e
