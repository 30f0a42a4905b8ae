#pragma once
// What the running show puts on the screen, read the way a person watching
// it would: which slide is up, where the clock's white box is and what it
// shows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "show.h"

namespace e2e {

// Solid slide colours far from one another, from white, black and the
// window's gray background.
inline constexpr Rgb kSlideColours[] = {{200, 40, 40},  {40, 160, 60},  {40, 60, 200},
                                        {200, 180, 40}, {170, 50, 170}, {40, 170, 170}};
// Matching a colour read back from a solid JPEG slide.
inline constexpr int kColourTolerance = 10;
// Slide N of a test is solid in colour N.
inline Rgb SlideColour(int number) { return kSlideColours[number - 1]; }
inline std::vector<Rgb> SlidePalette() { return {std::begin(kSlideColours), std::end(kSlideColours)}; }

// One look at the screen's column 1: the slide's colour in its top row
// (which the clock never covers) and the clock's top and height. The clock's
// white box sits at the left edge, and the blank before the date keeps the
// glyphs off its first columns, so column 1 is white exactly over its rows.
struct ShowColumn {
  Rgb slide;
  std::optional<int> clockTop;
  int clockHeight = 0;
};
ShowColumn LookAtColumn(const XServer& x);

// Waits until column 1 shows the colour of this slide.
bool WaitForSlide(const XServer& x, int number);

// The clock box and its pixels, from one capture of the rows it covers;
// its width is measured along its top row, which is plain white (the logo
// boxes must not reach that row).
struct ClockImage {
  int top = 0;
  RgbImage pixels;
};
std::optional<ClockImage> CaptureClock(const XServer& x);

// The slides the show put up, in order: each a 1-based index into the
// palette, or 0 for a colour that is none of them.
struct SlideEvent {
  int slide = 0;
  Rgb colour;
  // A look from the middle of the slide's time on screen, away from the
  // paints that put it up and take it down, each of which reaches the
  // screen in parts (for the last event, the first look at it).
  ShowColumn settled;
};
std::string Describe(const std::vector<SlideEvent>& events);
std::vector<int> Slides(const std::vector<SlideEvent>& events);

// Watches column 1 until `count` changes of slide have been seen (the slide
// up at the start counts as the first) or the deadline passes. onEvent runs
// on each new one, so that a test can change the files while the show runs.
std::vector<SlideEvent> WatchSlides(const XServer& x, const std::vector<Rgb>& palette, size_t count,
                                    std::chrono::milliseconds deadline,
                                    const std::function<void(const std::vector<SlideEvent>&)>& onEvent = {});

// Writes slide N with a solid colour the way an administrator replaces a
// file: a new file renamed over the old, so the show never reads a half.
void PutSlide(int number, Rgb colour);

// A progressive JPEG of one colour, written row by row (no picture of that
// size in memory).
void WriteProgressiveJpeg(const std::string& path, int width, int height, Rgb colour);

}  // namespace e2e
