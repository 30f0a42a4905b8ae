#pragma once
// The screen: the first monitor's size and the display's pixels per inch.

class TScreen {
 public:
  // Width and height of monitor 0, asked anew on every call.
  int Width() const;
  int Height() const;
  // The desktop's font resolution rounded; where there is none, the screen's
  // width in pixels divided by its width in inches, rounded.
  int PixelsPerInch() const;
};

extern TScreen* Screen;
