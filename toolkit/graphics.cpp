#include "toolkit/graphics.h"

#include <cstdlib>

namespace {

// numerator / denominator with halves rounded away from zero; denominator > 0.
int DivideRounded(long long numerator, long long denominator) {
  const long long magnitude = (std::llabs(numerator) * 2 + denominator) / (2 * denominator);
  return static_cast<int>(numerator < 0 ? -magnitude : magnitude);
}

}  // namespace

int PointsToPixels(int points, int pixelsPerInch) {
  return DivideRounded(static_cast<long long>(points) * pixelsPerInch, 72);
}

int PixelsToPoints(int pixels, int pixelsPerInch) {
  if (pixelsPerInch <= 0) return 0;
  return DivideRounded(static_cast<long long>(pixels) * 72, pixelsPerInch);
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

int TFont::Size() const { return PixelsToPoints(pixelHeight_, pixelsPerInch_); }

void TFont::SetSize(int points) { SetHeight(-PointsToPixels(std::abs(points), pixelsPerInch_)); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(std::initializer_list<TFontStyle> styles) {
  bool bold = false;
  for (TFontStyle style : styles) bold = bold || style == TFontStyle::fsBold;
  if (bold == bold_) return;
  bold_ = bold;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}
