#pragma once
// The screen: the first monitor's size and the display's pixels per inch.

#include "toolkit/control.h"

class TScreen {
 public:
  // Position and size of monitor 0 on the X screen, asked anew.
  TRect FirstMonitor() const;
  // Width and height of monitor 0, asked anew on every call.
  int Width() const;
  int Height() const;
  // The desktop's font resolution rounded; where there is none, the screen's
  // width in pixels divided by its width in inches, rounded.
  int PixelsPerInch() const;
};

extern TScreen* Screen;
