#include "toolkit/label.h"

#include <pango/pangocairo.h>

#include "toolkit/color.h"
#include "toolkit/reshaped_line.h"
#include "toolkit/text_layout.h"

TLabel::TLabel(TControlHost* host) : TControl(host) {
  font_.OnChange = [this] { TextChanged(); };
  AdjustSize();  // an empty caption: 1 x 1
}

void TLabel::LayoutUnref::operator()(PangoLayout* layout) const { g_object_unref(layout); }

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // Same font: the line kept from an earlier layout is shaped again when
  // it can be, which is what the clock needs every second; otherwise a
  // layout already made takes the new text instead of being made anew.
  lineCurrent_ = line_ && line_->Reshape(caption_);
  layoutCurrent_ = false;
  Remeasure();
}

void TLabel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  transparent_ = color_ == clNone;
  Invalidate();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  TextChanged();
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
  TextChanged();
}

void TLabel::ScaleToResolution(int pixelsPerInch, int designPixelsPerInch) {
  font_.SetHeight(-MulDivRounded(font_.PixelHeight(), pixelsPerInch, designPixelsPerInch));
}

void TLabel::TextChanged() {
  layout_.reset();
  line_.reset();
  lineCurrent_ = false;
  Remeasure();
}

void TLabel::Remeasure() {
  if (Loading()) return;  // measured once loading is complete
  // Until the window exists nothing shows, so the text is measured when
  // the size is first asked for: once, at the final caption and font,
  // and after the window's other start-up work.
  if (!Host()->HasNativeWindow()) {
    measurePending_ = true;
    return;
  }
  AdjustSize();
  Invalidate();
}

void TLabel::SettlePendingSize() {
  if (!measurePending_) return;
  measurePending_ = false;
  AdjustSize();
}

PangoLayout* TLabel::Layout() {
  if (!layout_) {
    layout_.reset(CreateTextLayout(caption_, font_, showAccelChar_).release());
  } else if (!layoutCurrent_) {
    SetLayoutText(layout_.get(), caption_, showAccelChar_);
  }
  layoutCurrent_ = true;
  return layout_.get();
}

void TLabel::KeepLine() {
  // "&" may mark an accelerator, so it is never learnt: a caption with one
  // is never shaped again and always takes the layout.
  if (caption_.find('&') != std::string::npos) return;
  if (line_ && line_->Absorb(Layout())) return;
  line_ = ReshapedLine::Capture(Layout());
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  if (caption_.empty()) {
    SetBounds({Left(), Top(), 1, 1});
    return;
  }
  if (lineCurrent_) {
    const TextExtent extent = line_->Extent();
    SetBounds({Left(), Top(), extent.width, extent.height});
    return;
  }
  const TextExtent extent = MeasureTextLayout(Layout());
  KeepLine();
  SetBounds({Left(), Top(), extent.width, extent.height});
}

bool TLabel::PaintsWholeBox() const { return color_ != clNone && !transparent_; }

void TLabel::Paint(cairo_t* cr) {
  if (PaintsWholeBox()) {
    SetSourceColor(cr, color_, Host()->Widget(), DefaultColorRole::Background);
    cairo_paint(cr);
  }
  if (caption_.empty()) return;
  SetSourceColor(cr, font_.Color(), Host()->Widget(), DefaultColorRole::Text);
  if (lineCurrent_) {
    line_->Draw(cr);
    return;
  }
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, Layout());
}
