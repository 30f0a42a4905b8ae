/*
 * Draws the logo once as an 8-bit coverage map with Cairo, then colours that map in two ways.
 * DrawLogoCoverage paints the frame with its star, then the wordmark, and copies the surface into
 * a tightly packed vector. Each letter routine strokes inside a box and relies on the line
 * settings and the clip that DrawWordmark has set. LogoPicture and LogoShadow both pass the map to
 * Silhouette, so their outlines come from the same pixels.
 */
#include "logo_drawing.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "cairo_handles.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Frame: a rounded rectangle band whose outer edge runs along these lines.
constexpr double kFrameLeft = 6, kFrameRight = 794, kFrameTop = 48, kFrameBottom = 254;
constexpr double kFrameThickness = 11;
constexpr double kFrameOuterRadius = 30;

// Star: stands in a break of the frame's top edge, its lower points level
// with the band's lower edge and its top point on the picture's top margin.
constexpr double kStarTop = 7;
// 48 + 11 = 59, which is also the lower end of the cut made in the band.
constexpr double kStarBase = kFrameTop + kFrameThickness;
constexpr double kStarClearance = 10;  // space between the star and the cut band ends

// Wordmark: capitals drawn as strokes, each clipped to its own box.
constexpr double kLetterTop = 92, kLetterHeight = 120;
constexpr double kStroke = 17;
constexpr double kLetterGap = 26;
constexpr double kMarkRadius = 10, kMarkStroke = 3, kMarkGap = 8;

struct Box {
  double x, y, w, h;
};

// Only adds to the current path; the caller fills it. The new sub-path keeps Cairo from joining
// the first arc to an earlier point, and Cairo itself draws the straight sides between the arcs.
void RoundedRectangle(cairo_t* cr, double left, double top, double right, double bottom, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, kPi / 2);
  cairo_arc(cr, left + radius, bottom - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, left + radius, top + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A five-pointed star with its top point at `top` and its two lower points at `base`.
void StarPath(cairo_t* cr, double centre_x, double top, double base) {
  // The lower points lie outer * cos(36°) below the centre, so the full height is outer * (1 +
  // cos(36°)). A height of 59 - 7 = 52 gives an outer radius of about 28.7.
  const double outer = (base - top) / (1 + std::cos(kPi / 5));
  // This ratio, about 0.38, puts the edges of opposite arms on one straight line, as in a regular
  // star.
  const double inner = outer * std::sin(kPi / 10) / std::sin(3 * kPi / 10);
  const double centre_y = top + outer;
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? outer : inner;
    const double angle = -kPi / 2 + i * kPi / 5;
    const double x = centre_x + radius * std::cos(angle);
    const double y = centre_y + radius * std::sin(angle);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

// Half the distance between the two side points, the widest part of the star. It repeats the outer
// radius formula of StarPath, so the two must change together.
double StarHalfWidth(double top, double base) {
  const double outer = (base - top) / (1 + std::cos(kPi / 5));
  return outer * std::sin(2 * kPi / 5);
}

void DrawFrameAndStar(cairo_t* cr) {
  const double centre = (kFrameLeft + kFrameRight) / 2;
  // About 27.3 + 10 = 37.3, so the band is cut from roughly x = 363 to 437 around the centre at
  // 400.
  const double gap = StarHalfWidth(kStarTop, kStarBase) + kStarClearance;

  // Everything but the break in the top edge.
  cairo_save(cr);
  // Even-odd serves twice: in the clip the second rectangle becomes a hole in the first, and in
  // the fill the inner rounded rectangle becomes a hole in the outer one. The restore must come
  // before the star is drawn, or the hole would clip the star away.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, kLogoWidth, kLogoHeight);
  cairo_rectangle(cr, centre - gap, 0, 2 * gap, kFrameTop + kFrameThickness);
  cairo_clip(cr);
  RoundedRectangle(cr, kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, kFrameOuterRadius);
  // The inner radius is 30 - 11 = 19, so both corner arcs share a centre and the band keeps its
  // thickness round the bends.
  RoundedRectangle(cr, kFrameLeft + kFrameThickness, kFrameTop + kFrameThickness, kFrameRight - kFrameThickness,
                   kFrameBottom - kFrameThickness, kFrameOuterRadius - kFrameThickness);
  cairo_fill(cr);
  cairo_restore(cr);

  StarPath(cr, centre, kStarTop, kStarBase);
  cairo_fill(cr);
}

// A straight stroke from a to b, lengthened at both ends so that the
// letter's clip, not the line's cap, decides where it stops.
void Bar(cairo_t* cr, double ax, double ay, double bx, double by, double extend_a = 0, double extend_b = 0) {
  // The two end points must differ, since the direction is found by dividing by their distance.
  const double length = std::hypot(bx - ax, by - ay);
  const double ux = (bx - ax) / length, uy = (by - ay) / length;
  cairo_move_to(cr, ax - ux * extend_a, ay - uy * extend_a);
  cairo_line_to(cr, bx + ux * extend_b, by + uy * extend_b);
  cairo_stroke(cr);
}

void LetterO(cairo_t* cr, Box b) {
  cairo_save(cr);
  cairo_translate(cr, b.x + b.w / 2, b.y + b.h / 2);
  // The unit circle is scaled to radii half a stroke short of the box: a box 100 x 120 gives 41.5
  // and 51.5, and the outer edge of the stroke then touches the box sides.
  cairo_scale(cr, (b.w - kStroke) / 2, (b.h - kStroke) / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);  // stroke in plain units so the line keeps one width
  cairo_stroke(cr);
}

void LetterR(cairo_t* cr, Box b) {
  const double stem = b.x + kStroke / 2;
  const double bowl_top = b.y + kStroke / 2;
  const double bowl_bottom = b.y + b.h * 0.55 - kStroke / 2;
  const double bowl_radius = (bowl_bottom - bowl_top) / 2;
  // Set back by the radius and half a stroke so that the bowl's outer edge meets the box's right
  // side. For an 80-wide box the radius is 24.5 and the centre lies at 80 - 8.5 - 24.5 = 47.
  const double bowl_centre = b.x + b.w - kStroke / 2 - bowl_radius;
  Bar(cr, stem, b.y, stem, b.y + b.h);
  cairo_move_to(cr, b.x, bowl_top);
  cairo_line_to(cr, bowl_centre, bowl_top);
  cairo_arc(cr, bowl_centre, bowl_top + bowl_radius, bowl_radius, -kPi / 2, kPi / 2);
  cairo_line_to(cr, b.x, bowl_bottom);
  cairo_stroke(cr);
  // Only the foot is lengthened, for the clip to cut it level with the baseline; the upper end
  // already lies within the bowl's lower stroke.
  Bar(cr, b.x + b.w * 0.42, bowl_bottom, b.x + b.w - kStroke * 0.6, b.y + b.h, 0, kStroke);
}

void LetterV(cairo_t* cr, Box b) {
  const double bottom_x = b.x + b.w / 2, bottom_y = b.y + b.h;
  // Both arms run a stroke width past the box at each end, so the clip cuts the slanted ends flat.
  Bar(cr, b.x + kStroke * 0.55, b.y, bottom_x, bottom_y, kStroke, kStroke);
  Bar(cr, b.x + b.w - kStroke * 0.55, b.y, bottom_x, bottom_y, kStroke, kStroke);
}

void LetterA(cairo_t* cr, Box b) {
  const double top_x = b.x + b.w / 2;
  const double foot_left = b.x + kStroke * 0.55, foot_right = b.x + b.w - kStroke * 0.55;
  Bar(cr, top_x, b.y, foot_left, b.y + b.h, kStroke, kStroke);
  Bar(cr, top_x, b.y, foot_right, b.y + b.h, kStroke, kStroke);
  // The crossbar runs between the arms' centre lines, so it never pokes out.
  const double depth = 0.68;
  const double cross = b.y + b.h * depth;
  Bar(cr, top_x + (foot_left - top_x) * depth, cross, top_x + (foot_right - top_x) * depth, cross);
}

void LetterE(cairo_t* cr, Box b) {
  const double stem = b.x + kStroke / 2;
  Bar(cr, stem, b.y, stem, b.y + b.h);
  Bar(cr, b.x, b.y + kStroke / 2, b.x + b.w, b.y + kStroke / 2);
  Bar(cr, b.x, b.y + b.h / 2, b.x + b.w * 0.86, b.y + b.h / 2);
  Bar(cr, b.x, b.y + b.h - kStroke / 2, b.x + b.w, b.y + b.h - kStroke / 2);
}

void LetterL(cairo_t* cr, Box b) {
  const double stem = b.x + kStroke / 2;
  Bar(cr, stem, b.y, stem, b.y + b.h);
  Bar(cr, b.x, b.y + b.h - kStroke / 2, b.x + b.w, b.y + b.h - kStroke / 2);
}

// A ring with a small R inside, at the wordmark's upper right.
void CircledMark(cairo_t* cr, double cx, double cy) {
  // The thinner line widths set here must not leak out to the caller, hence the save and restore.
  cairo_save(cr);
  cairo_set_line_width(cr, kMarkStroke);
  cairo_arc(cr, cx, cy, kMarkRadius, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2.2);
  const double left = cx - 3.5, top = cy - 5.5, bottom = cy + 5.5, middle = cy + 0.5;
  const double bowl = (middle - top) / 2;
  // Starts half a line width higher (2.2 / 2 = 1.1), so the stem fills the corner up to the outer
  // edge of the bowl's top line.
  Bar(cr, left, top - 1.1, left, bottom);
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, cx + 0.5, top);
  cairo_arc(cr, cx + 0.5, top + bowl, bowl, -kPi / 2, kPi / 2);
  cairo_line_to(cr, left, middle);
  cairo_stroke(cr);
  Bar(cr, cx, middle, cx + 3.5, bottom);
  cairo_restore(cr);
}

void DrawWordmark(cairo_t* cr) {
  using LetterDrawer = void (*)(cairo_t*, Box);
  struct Letter {
    LetterDrawer draw;
    double width;
  };
  const Letter letters[] = {{LetterO, 100}, {LetterR, 80}, {LetterV, 92}, {LetterE, 70}, {LetterL, 66}, {LetterA, 92}};
  double total = 0;
  for (const Letter& letter : letters) total += letter.width;
  // Gaps lie only between letters: widths of 500 plus 5 * 26 make 630.
  total += kLetterGap * (std::size(letters) - 1);
  const double mark_width = kMarkGap + 2 * kMarkRadius + kMarkStroke;

  cairo_set_line_width(cr, kStroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // The ring counts towards the centred width: (800 - 630 - 31) / 2 = 69.5, which rounds to a
  // start at x = 70.
  double x = std::round((kLogoWidth - total - mark_width) / 2);
  for (const Letter& letter : letters) {
    const Box box{x, kLetterTop, letter.width, kLetterHeight};
    // Cairo can only narrow a clip, so each letter needs its own save and restore; otherwise the
    // next box would meet the previous clip and nothing would show.
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    letter.draw(cr, box);
    cairo_restore(cr);
    x += letter.width + kLetterGap;
  }
  // Takes back the gap added after the last letter, so x is the wordmark's right edge, 700, and
  // the ring's outer edge starts 8 further on.
  x -= kLetterGap;
  CircledMark(cr, x + kMarkGap + kMarkStroke / 2 + kMarkRadius, kLetterTop + kMarkRadius + kMarkStroke / 2);
}

}  // namespace

std::vector<std::uint8_t> DrawLogoCoverage() {
  CairoSurface surface = MakeSurface(CAIRO_FORMAT_A8, kLogoWidth, kLogoHeight);
  CairoContext context = MakeContext(surface.get());
  cairo_t* cr = context.get();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);  // only the alpha of the source reaches an A8 surface
  DrawFrameAndStar(cr);
  DrawWordmark(cr);
  CheckDrawing(cr);
  // Cairo may still hold pending drawing, so the flush has to come before the pixels are read
  // directly.
  cairo_surface_flush(surface.get());

  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(kLogoWidth) * kLogoHeight);
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      // Surface rows can be padded, so the source steps by the stride while the result steps by
      // the bare width.
      coverage[static_cast<std::size_t>(y) * kLogoWidth + x] = data[static_cast<std::ptrdiff_t>(y) * stride + x];
    }
  }
  return coverage;
}

namespace {

RgbaImage Silhouette(const std::vector<std::uint8_t>& coverage, std::uint8_t grey, bool keep_coverage,
                     std::uint8_t alpha) {
  // The loop below uses one index for both buffers, so a map of another size would write past the
  // image or leave part of it blank.
  if (coverage.size() != static_cast<std::size_t>(kLogoWidth) * kLogoHeight) {
    throw std::invalid_argument("logo coverage has the wrong size");
  }
  RgbaImage image(kLogoWidth, kLogoHeight);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    // Uncovered pixels keep the zeroes the image starts with, fully transparent.
    if (coverage[i] == 0) continue;
    std::uint8_t* p = image.rgba.data() + i * 4;
    p[0] = p[1] = p[2] = grey;
    p[3] = keep_coverage ? coverage[i] : alpha;
  }
  return image;
}

}  // namespace

RgbaImage LogoPicture(const std::vector<std::uint8_t>& coverage) { return Silhouette(coverage, 255, true, 0); }

// Coverage 1 and coverage 255 both become alpha 38, about 15 % of 255, which makes the edge hard.
RgbaImage LogoShadow(const std::vector<std::uint8_t>& coverage) { return Silhouette(coverage, 0, false, 38); }
