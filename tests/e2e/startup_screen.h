#pragma once
// What the start-up tests set up and read off the screen: the kind of entry
// at the version file's path, what the slide area shows, the badge's
// corner, a running clock and a drawn logo.

#include <chrono>
#include <ostream>
#include <string>

#include "show.h"
#include "startup_probe.h"

namespace e2e {

inline constexpr Rgb kSecondSlideColour{200, 60, 40};
// Text and logo strokes against a plain background.
inline constexpr int kInkTolerance = 24;
inline constexpr const char* kRefusal = "Необходима ОС Orvela Linux!";

// The kinds of entry a test puts at the version file's path.
enum class Marker { kAbsent, kFile, kDanglingLink, kLinkToFile, kDirectory };
void PlaceMarker(Marker marker, const std::string& content = "1.7.2\n");

Rgb ScreenAt(const XServer& x, int px, int py);

// What shows at a place of a screen of w x h where only the slide area
// shows, wherever the clock jumps: right of the clock, below the logo,
// above the badge. Empty is the window's own colour: neither slide, and the
// same at both ends of the slide area.
enum class Area { kFirstSlide, kSecondSlide, kEmpty, kOther };
std::ostream& operator<<(std::ostream& out, Area a);
Rgb SlideArea(const XServer& x, int w, int h);
Area SlideAreaShows(const XServer& x, int w, int h);
bool AreaBecomes(const XServer& x, int w, int h, Area wanted, std::chrono::milliseconds deadline = kPatience);

// The badge's corner: 200 x 30 pixels from (W - 200, H - 30).
RgbImage BadgeArea(const XServer& x, int w, int h);

// The clock keeps changing its digits once a second.
bool ClockRuns(const XServer& x, int h);

// The window is painted once its white logo is: what the slide area shows
// only means something from then on.
bool LogoDrawn(const XServer& x, int w);

inline int Right(const Rect& r) { return r.x + r.width; }

}  // namespace e2e
