#pragma once
// The real program's show as end-to-end tests set it up and look at it:
// its files, where it lays things out, and the moment it is on screen.

#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

inline constexpr const char* kTitle = "Vitrana | 1.23.7.31";
// A colour no part of the window's own drawing has.
inline constexpr Rgb kSlideColour{40, 90, 160};
// JPEG does not give a solid colour back exactly.
inline constexpr int kJpegTolerance = 4;
// The two lines the error report adds under a failure's message.
inline constexpr const char* kReportTail =
    "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";

struct ShowFiles {
  std::optional<std::string> version = "1.2.3\n";
  std::optional<std::string> interval = "0\n";  // 0: slide 1 stays
  std::vector<Rgb> slides = {kSlideColour};     // solid slides 1, 2, ...
};
// Writes the show's files into the private view; what is nullopt (or not
// listed) stays absent.
void WriteShow(const ShowFiles& files = {});

// The boxes of the logo and its shadow on a screen of this width.
inline Rect LogoBox(int screenWidth) { return {screenWidth - 435, 25, 400, 130}; }
inline Rect ShadowBox(int screenWidth) { return {screenWidth - 428, 32, 400, 130}; }

// Waits until the program's main window is shown and painted: slide 1 at
// the top left corner, the logo in its box; the window, or nullopt (the
// test then fails with program.Describe()).
std::optional<XWindow> WaitForShow(const XServer& x, Program& program);

// The pointer rests at (x, y) and its shape has been decided by the program
// for that place: blank, or not.
bool PointerBecomes(const XServer& x, int px, int py, bool blank);

}  // namespace e2e
