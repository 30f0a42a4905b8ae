/*
 * Sets up a show's files and polls the screen until the program has reached the state a test
 * needs.
 */
#include "show.h"

namespace e2e {

void WriteShow(const ShowFiles& files) {
  if (files.version) WriteVersionFile(*files.version);
  if (files.interval) WriteIntervalFile(*files.interval);
  for (size_t i = 0; i < files.slides.size(); ++i)
    WriteSlide(static_cast<int>(i) + 1, RgbImage(64, 48, files.slides[i]));
}

std::optional<XWindow> WaitForShow(const XServer& x, Program& program) {
  auto window = program.WaitForMainWindow();
  if (!window) return std::nullopt;
  // Above the logo boxes and the clock on every screen the tests use.
  const bool painted = WaitUntil([&] {
    // One pixel, (2, 2), decides. A show whose slide 1 is not close to kSlideColour ends in
    // nullopt even though its window is up.
    return Near(CaptureScreen(x.display(), {2, 2, 1, 1}).at(0, 0), kSlideColour, kJpegTolerance);
  });
  if (!painted) return std::nullopt;
  return window;
}

bool PointerBecomes(const XServer& x, int px, int py, bool blank) {
  MovePointer(x.display(), px, py);
  return WaitUntil([&] { return CurrentCursor(x.display()).Blank() == blank; });
}

}  // namespace e2e
