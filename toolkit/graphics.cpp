/*
 * Converts sizes between points and pixels in whole numbers, and keeps a font whose setters call
 * OnChange only when the stored value really differs.
 */
#include "toolkit/graphics.h"

#include <cstdlib>

int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  // Rounding the magnitude sends halves away from zero on both sides; 10 points at 96 give (1920 +
  // 72) / 144 = 13.
  const long long magnitude = (std::llabs(product) * 2 + denominator) / (2LL * denominator);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

int PointsToPixels(int points, int pixelsPerInch) { return MulDivRounded(points, pixelsPerInch, 72); }

int PixelsToPoints(int pixels, int pixelsPerInch) {
  if (pixelsPerInch <= 0) return 0;
  return MulDivRounded(pixels, 72, pixelsPerInch);
}

void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  // Stored descriptions give the character height as a negative number;
  // a positive one is taken as the same height.
  const int pixels = std::abs(height);
  if (pixels == pixelHeight_) return;
  pixelHeight_ = pixels;
  Changed();
}

int TFont::Size() const { return PixelsToPoints(pixelHeight_, kPixelsPerInch); }

// Only pixels are kept, yet whole points survive: 10 becomes 13 pixels, which Size turns into
// 9.75, rounded to 10.
void TFont::SetSize(int points) { SetHeight(-PointsToPixels(std::abs(points), kPixelsPerInch)); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(std::initializer_list<TFontStyle> styles) {
  bool bold = false;
  // The list replaces the old setting: without fsBold, even when empty, it turns bold off.
  for (TFontStyle style : styles) bold = bold || style == TFontStyle::fsBold;
  if (bold == bold_) return;
  bold_ = bold;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}
