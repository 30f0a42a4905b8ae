/*
 * Keeps one shaped run copied out of a Pango layout and shapes new text straight into it. Capture
 * accepts a plain single-run layout and records its characters through Absorb; further layouts of
 * the same kind widen that set. Reshape replaces the glyphs only when the set and the script allow
 * it. Extent and Draw then read those glyphs together with the line's top, height and baseline,
 * which stay as captured.
 */
#include "toolkit/reshaped_line.h"

#include <pango/pangocairo.h>

#include <utility>

struct ReshapedLine::Run {
  // The font is null until Capture copies an analysis in, so a Run dropped before that frees only
  // its glyphs.
  ~Run() {
    if (analysis.font) g_object_unref(analysis.font);
    pango_glyph_string_free(glyphs);
  }

  PangoAnalysis analysis{};  // the run's font, direction and script; owns a font reference
  PangoShapeFlags flags = PANGO_SHAPE_NONE;
  int top = 0;  // the line's logical top and height, Pango units
  int height = 0;
  int baseline = 0;
  PangoGlyphString* glyphs = pango_glyph_string_new();
};

namespace {

bool PrintableAscii(std::string_view text) {
  for (const char c : text) {
    // Bytes from 0x80 up fail either way: as negative values where char is signed, as values above
    // 0x7E where it is not.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The one run of the layout's one line, when the layout is plain: printable
// ASCII, no attribute reaching the run.
const PangoGlyphItem* SoleRun(PangoLayout* layout) {
  const std::string_view text = pango_layout_get_text(layout);
  if (text.empty() || !PrintableAscii(text) || pango_layout_get_line_count(layout) != 1) return nullptr;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line->runs || line->runs->next) return nullptr;
  const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
  const PangoItem* item = run->item;
  if (item->offset != 0 || item->length != static_cast<int>(text.size()) || item->analysis.extra_attrs) {
    return nullptr;
  }
  return run;
}

bool HasLetter(std::string_view text) {
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

// Fonts, languages and engines are compared by address, so an equal font held in another object
// counts as another kind.
bool SameKind(const PangoAnalysis& a, const PangoAnalysis& b) {
  return a.font == b.font && a.level == b.level && a.gravity == b.gravity && a.flags == b.flags &&
         a.script == b.script && a.language == b.language && a.shape_engine == b.shape_engine &&
         a.lang_engine == b.lang_engine;
}

}  // namespace

ReshapedLine::ReshapedLine(std::unique_ptr<Run> run) : run_(std::move(run)) {}

ReshapedLine::~ReshapedLine() = default;

std::unique_ptr<ReshapedLine> ReshapedLine::Capture(PangoLayout* layout) {
  const PangoGlyphItem* sole = SoleRun(layout);
  if (!sole) return nullptr;
  auto run = std::make_unique<Run>();
  // A plain struct copy takes no reference; the one added next keeps the font alive after the
  // layout is gone.
  run->analysis = sole->item->analysis;
  g_object_ref(run->analysis.font);
  if (pango_context_get_round_glyph_positions(pango_layout_get_context(layout))) {
    run->flags = PANGO_SHAPE_ROUND_POSITIONS;
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  run->top = logical.y;
  run->height = logical.height;
  run->baseline = pango_layout_get_baseline(layout);
  // Run's initializer already made an empty glyph string, which has to go before the copy takes
  // its place.
  pango_glyph_string_free(run->glyphs);
  run->glyphs = pango_glyph_string_copy(sole->glyphs);
  std::unique_ptr<ReshapedLine> line(new ReshapedLine(std::move(run)));
  line->Absorb(layout);
  return line;
}

bool ReshapedLine::Absorb(PangoLayout* layout) {
  const PangoGlyphItem* sole = SoleRun(layout);
  if (!sole || !SameKind(sole->item->analysis, run_->analysis)) return false;
  for (const char c : std::string_view(pango_layout_get_text(layout))) seen_.set(static_cast<unsigned char>(c));
  return true;
}

bool ReshapedLine::Reshape(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // The size test comes first because bitset's test throws for codes of 128 and up.
    if (code >= seen_.size() || !seen_.test(code)) return false;
  }
  // Digits and signs alone are of no script; a run of them is shaped as
  // such. With a letter among them they take the letter's script.
  if (HasLetter(text) != (run_->analysis.script != PANGO_SCRIPT_COMMON)) return false;
  const int length = static_cast<int>(text.size());
  pango_shape_with_flags(text.data(), length, text.data(), length, &run_->analysis, run_->glyphs, run_->flags);
  return true;
}

TextExtent ReshapedLine::Extent() const {
  PangoRectangle logical{0, run_->top, pango_glyph_string_get_width(run_->glyphs), run_->height};
  // As the inclusive rectangle it is rounded outwards: with top 0, a height of 15872 units (15.5
  // pixels) becomes 16.
  pango_extents_to_pixels(&logical, nullptr);
  return {logical.width, logical.height};
}

void ReshapedLine::Draw(cairo_t* cr) const {
  // Pango draws glyphs from the baseline, not the top: a baseline of 12288 units puts the origin
  // 12 pixels down.
  cairo_move_to(cr, 0, static_cast<double>(run_->baseline) / PANGO_SCALE);
  pango_cairo_show_glyph_string(cr, run_->analysis.font, run_->glyphs);
}
