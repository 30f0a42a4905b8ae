#include "stand_icon.h"

#include <algorithm>
#include <cmath>

#include "cairo_handles.h"

namespace {

constexpr double kDesignWidth = 32, kDesignHeight = 28;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kFrameBlue{0 / 255.0, 129 / 255.0, 177 / 255.0};
constexpr Rgb kStandGrey{64 / 255.0, 64 / 255.0, 64 / 255.0};
constexpr Rgb kBoardWhite{1, 1, 1};

// Maps design units to device pixels, rounding edges to whole pixels.
class Grid {
 public:
  Grid(int width, int height)
      : scale_(std::min(width / kDesignWidth, height / kDesignHeight)),
        left_(std::round((width - kDesignWidth * scale_) / 2)),
        top_(std::round((height - kDesignHeight * scale_) / 2)) {}

  double X(double design) const { return left_ + std::round(design * scale_); }
  double Y(double design) const { return top_ + std::round(design * scale_); }
  double Exact(double design) const { return design * scale_; }
  // A thickness of at least one pixel.
  double Thick(double design) const { return std::max(1.0, std::round(design * scale_)); }

 private:
  double scale_, left_, top_;
};

void FillRect(cairo_t* cr, double left, double top, double right, double bottom, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
}

}  // namespace

RgbaImage DrawStandIcon(int width, int height) {
  CairoSurface surface = MakeSurface(CAIRO_FORMAT_ARGB32, width, height);
  CairoContext context = MakeContext(surface.get());
  cairo_t* cr = context.get();
  const Grid g(width, height);

  // The legs first, so the frame covers where they meet it.
  const double leg_top = g.Y(20);
  cairo_set_source_rgb(cr, kStandGrey.r, kStandGrey.g, kStandGrey.b);
  cairo_set_line_width(cr, std::max(1.0, g.Exact(2)));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double foot = g.Y(28) + g.Exact(2);  // run past the bottom; the surface edge cuts them flat
  const double centre = (g.X(0) + g.X(32)) / 2;
  cairo_move_to(cr, centre, leg_top);
  cairo_line_to(cr, g.X(6), foot);
  cairo_move_to(cr, centre, leg_top);
  cairo_line_to(cr, g.X(26), foot);
  cairo_stroke(cr);

  // Bar, then the frame hanging right under it with the board inside.
  const double bar_top = g.Y(1);
  FillRect(cr, g.X(1), bar_top, g.X(31), bar_top + g.Thick(3), kStandGrey);
  const double frame_left = g.X(3), frame_right = g.X(29);
  const double frame_top = bar_top + g.Thick(3), frame_bottom = g.Y(22);
  const double border = g.Thick(2);
  FillRect(cr, frame_left, frame_top, frame_right, frame_bottom, kFrameBlue);
  FillRect(cr, frame_left + border, frame_top + border, frame_right - border, frame_bottom - border, kBoardWhite);

  CheckDrawing(cr);
  return FromArgbSurface(surface.get());
}
