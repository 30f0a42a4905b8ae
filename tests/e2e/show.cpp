#include "show.h"

namespace e2e {

void WriteShow(const ShowFiles& files) {
  if (files.version) WriteVersionFile(*files.version);
  if (files.interval) WriteIntervalFile(*files.interval);
  for (size_t i = 0; i < files.slides.size(); ++i)
    WriteSlide(static_cast<int>(i) + 1, RgbImage(64, 48, files.slides[i]));
}

namespace {

// Whether the logo's white shows anywhere in its box: the display shows the
// slide as it maps the window, the logo only once the window has painted.
bool LogoShown(Display* display, const XWindow& window) {
  const Rect placed = window.Geometry();
  Rect box = LogoBox(placed.width);
  box.x += placed.x;
  box.y += placed.y;
  if (box.x < 0) {
    box.width += box.x;
    box.x = 0;
  }
  if (box.width <= 0) return true;  // off the screen: nothing to wait for
  const RgbImage shown = CaptureScreen(display, box);
  return shown.Count(0, 0, shown.width(), shown.height(), kWhite, kJpegTolerance) > 0;
}

}  // namespace

std::optional<XWindow> WaitForShow(const XServer& x, Program& program) {
  auto window = program.WaitForMainWindow();
  if (!window) return std::nullopt;
  // Above the logo boxes and the clock on every screen the tests use.
  const bool painted = WaitUntil([&] {
    return Near(CaptureScreen(x.display(), {2, 2, 1, 1}).at(0, 0), kSlideColour, kJpegTolerance) &&
           LogoShown(x.display(), *window);
  });
  if (!painted) return std::nullopt;
  return window;
}

bool PointerBecomes(const XServer& x, int px, int py, bool blank) {
  MovePointer(x.display(), px, py);
  return WaitUntil([&] { return CurrentCursor(x.display()).Blank() == blank; });
}

}  // namespace e2e
