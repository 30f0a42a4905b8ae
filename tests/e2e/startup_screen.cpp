/*
 * Puts a chosen kind of entry at the version file's path and reads the program's state back from
 * screen pixels. Single-pixel captures are sorted into an Area by colour, and the waiting
 * functions repeat such captures until a condition holds or time runs out. Nothing is kept between
 * calls, so each answer describes only the moment of its capture.
 */
#include "startup_screen.h"

#include <filesystem>
#include <stdexcept>

namespace e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void PlaceMarker(Marker marker, const std::string& content) {
  // Links and directories are made here, not by WriteFile: make sure of the
  // private view first.
  if (!InPrivateFiles()) throw std::logic_error("the version file is only placed in the private view");
  // Clears what an earlier call left, since create_symlink and create_directory do not replace an
  // existing entry.
  RemovePath(kVersionFile);
  switch (marker) {
    case Marker::kAbsent:
      break;
    case Marker::kFile:
      WriteVersionFile(content);
      break;
    case Marker::kDanglingLink:
      // An earlier kLinkToFile may have left the target in place, and the link would then not
      // dangle.
      RemovePath("/etc/orvela_version.target");
      fs::create_symlink("/etc/orvela_version.target", kVersionFile);
      break;
    case Marker::kLinkToFile:
      WriteFile("/etc/orvela_version.target", content);
      fs::create_symlink("/etc/orvela_version.target", kVersionFile);
      break;
    case Marker::kDirectory:
      fs::create_directory(kVersionFile);
      break;
  }
}

Rgb ScreenAt(const XServer& x, int px, int py) { return CaptureScreen(x.display(), {px, py, 1, 1}).at(0, 0); }

std::ostream& operator<<(std::ostream& out, Area a) {
  // Indexed by the enumerator's value, so the order must follow Area's.
  const char* names[] = {"slide 1", "slide 2", "empty", "something else"};
  return out << names[static_cast<int>(a)];
}

// On an 800 x 600 screen this is the pixel at (750, 300).
Rgb SlideArea(const XServer& x, int w, int h) { return ScreenAt(x, w - 50, h / 2); }

Area SlideAreaShows(const XServer& x, int w, int h) {
  const Rgb c = SlideArea(x, w, h);
  if (Near(c, kSlideColour, kJpegTolerance)) return Area::kFirstSlide;
  if (Near(c, kSecondSlideColour, kJpegTolerance)) return Area::kSecondSlide;
  // Exact equality, unlike the slides' tolerance. Each point is a separate capture, so a repaint
  // in between can give kOther.
  if (c == ScreenAt(x, 2, 2) && c == ScreenAt(x, w / 2, h / 2)) return Area::kEmpty;
  return Area::kOther;
}

bool AreaBecomes(const XServer& x, int w, int h, Area wanted, std::chrono::milliseconds deadline) {
  return WaitUntil([&] { return SlideAreaShows(x, w, h) == wanted; }, deadline, 50ms);
}

RgbImage BadgeArea(const XServer& x, int w, int h) { return CaptureScreen(x.display(), {w - 200, h - 30, 200, 30}); }

// It is some 450 pixels wide at the left edge, at a height that slide
// changes move.
bool ClockRuns(const XServer& x, int h) {
  const Rect digits{0, 0, 520, h};
  const RgbImage before = CaptureScreen(x.display(), digits);
  return WaitUntil(
      [&] {
        const RgbImage now = CaptureScreen(x.display(), digits);
        for (int y = 0; y < now.height(); ++y)
          for (int px = 0; px < now.width(); ++px)
            if (now.at(px, y) != before.at(px, y)) return true;
        return false;
      },
      3s, 100ms);
}

bool LogoDrawn(const XServer& x, int w) {
  return WaitUntil([&] {
    const RgbImage logo = CaptureScreen(x.display(), LogoBox(w));
    return logo.Count(0, 0, logo.width(), logo.height(), kWhite, 8) > 5000;
  });
}

}  // namespace e2e
