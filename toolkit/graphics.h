#pragma once
// Colours and fonts.

#include <cstdint>
#include <functional>
#include <string>

// 0x00BBGGRR, as the stored descriptions write colours; two special values.
using TColor = std::int64_t;
inline constexpr TColor clNone = 0x1FFFFFFF;     // nothing is painted
inline constexpr TColor clDefault = 0x20000000;  // the platform's default
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clBlack = 0x000000;

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// value * numerator / denominator (denominator > 0), halves rounded away
// from zero: how sizes move between resolutions.
int MulDivRounded(int value, int numerator, int denominator);

// Points to pixels and back at a resolution, halves rounded away from zero.
int PointsToPixels(int points, int pixelsPerInch);
int PixelsToPoints(int pixels, int pixelsPerInch);

// A font: family, bold or not, colour, and its size held as the character
// height in pixels (what a negative stored Height gives); sizes in points
// are at the design resolution of 96 pixels per inch.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Negative: the character height in pixels; as stored descriptions write it.
  int Height() const { return -pixelHeight_; }
  void SetHeight(int height);
  // Points at the font's resolution.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool Bold() const { return bold_; }
  void SetStyle(std::initializer_list<TFontStyle> styles);
  int PixelHeight() const { return pixelHeight_; }

  // Called after every change, so the owner can resize and repaint.
  std::function<void()> OnChange;

 private:
  static constexpr int kPixelsPerInch = 96;

  void Changed();

  std::string name_ = "default";
  int pixelHeight_ = 0;  // 0: the desktop's default size
  TColor color_ = clDefault;
  bool bold_ = false;
};
