#include "toolkit/label.h"

#include <pango/pangocairo.h>

#include "toolkit/color.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/text_layout.h"

struct TLabel::Text {
  GObjectPtr<PangoLayout> layout;
};

TLabel::TLabel(TControlHost* host) : TControl(host) {
  font_.OnChange = [this] { TextChanged(); };
  AdjustSize();  // an empty caption: 1 x 1
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // With no layout yet there is nothing to update: Layout() will build one from the new caption.
  if (text_) SetLayoutText(text_->layout.get(), caption_, showAccelChar_);
  Remeasure();
}

void TLabel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // A new colour overrides an earlier SetTransparent call.
  transparent_ = color_ == clNone;
  Invalidate();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  Remeasure();
}

void TLabel::SetShowAccelChar(bool show) {
  if (show == showAccelChar_) return;
  showAccelChar_ = show;
  TextChanged();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TLabel::Loaded() {
  TControl::Loaded();
  Remeasure();
}

void TLabel::ScaleToResolution(int pixelsPerInch, int designPixelsPerInch) {
  // A font 16 pixels high designed at 96 becomes 20 at 120, passed on as -20.
  font_.SetHeight(-MulDivRounded(font_.PixelHeight(), pixelsPerInch, designPixelsPerInch));
}

void TLabel::TextChanged() {
  // Dropped first, since Layout() would otherwise hand Remeasure the old one.
  text_.reset();
  Remeasure();
}

void TLabel::SettleSize() { Remeasure(); }

void TLabel::Remeasure() {
  if (Loading() || Host()->DefersSizing()) return;  // measured once both are over
  AdjustSize();
  Invalidate();
}

PangoLayout* TLabel::Layout() {
  if (!text_) text_ = std::make_unique<Text>(Text{CreateTextLayout(caption_, font_, showAccelChar_)});
  return text_->layout.get();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  if (caption_.empty()) {
    SetBounds({Left(), Top(), 1, 1});
    return;
  }
  const TextExtent extent = MeasureTextLayout(Layout());
  SetBounds({Left(), Top(), extent.width, extent.height});
}

// Both are tested because SetTransparent(false) can leave the colour at clNone, with nothing to
// fill.
bool TLabel::PaintsWholeBox() const { return color_ != clNone && !transparent_; }

void TLabel::Paint(cairo_t* cr) {
  if (PaintsWholeBox()) {
    SetSourceColor(cr, color_, Host()->Widget(), DefaultColorRole::Background);
    cairo_paint(cr);
  }
  if (caption_.empty()) return;
  SetSourceColor(cr, font_.Color(), Host()->Widget(), DefaultColorRole::Text);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, Layout());
}
