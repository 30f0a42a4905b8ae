#pragma once
// A picture of what the show's screen shows, as a PNG file: an X server's
// whole screen (a box over the slide included), or a Wayland compositor's
// output through its screen copy (grim).

#include <string>

#include "status/display_view.h"

struct ScreenshotRequest {
  std::string path;
  int thumbnail = 0;  // the picture fits a square of this side; 0: full size
};

// Throws std::runtime_error with what stood in the way; PATH is then left
// as it was.
void TakeScreenshot(const DisplayView& view, const ScreenshotRequest& request);
