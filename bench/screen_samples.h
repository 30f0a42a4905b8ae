#pragma once
// Where the benchmark looks at the screen, and what it expects to see there
// while a slide is up: the mean colour of small squares spread over the part
// of the screen that only the slide covers (the show draws its clock at the
// left edge at any height, its logo at the top right and its version badge at
// the bottom right; those parts are left out for every program alike).

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace bench {

// How a program lays a slide over the screen.
enum class Fit {
  Stretch,  // both sides stretched to the screen's
  Fill,     // scaled, aspect kept, until the screen is covered; centred, the rest cut off
};

// A square of kPatchSize pixels on the screen, by its top-left corner.
struct Patch {
  int x = 0;
  int y = 0;
};
inline constexpr int kPatchSize = 16;

struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;
};

std::vector<Patch> SamplePatches(int screenWidth, int screenHeight);

// The mean colour each patch has when the slide in FILE is shown with that
// fit. Raises std::runtime_error when the file is no readable JPEG.
std::vector<Colour> ExpectedColours(const std::string& file, Fit fit, int screenWidth, int screenHeight,
                                    const std::vector<Patch>& patches);

// The mean colour of each patch as the screen shows it now.
std::vector<Colour> ScreenColours(Display* display, const std::vector<Patch>& patches);

// The largest difference in one channel between what is seen and what is
// expected, over all patches.
double WorstDifference(const std::vector<Colour>& seen, const std::vector<Colour>& expected);

// Different resamplers give a slide's patches means a few levels apart (under
// 3 for these slides and programs); a background, a blurred placeholder or
// another slide is far further off.
inline constexpr double kSameSlideTolerance = 8;

}  // namespace bench
