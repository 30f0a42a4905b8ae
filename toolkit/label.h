#pragma once
// A one-line text in a box that follows the text (AutoSize), on its colour
// or on nothing (clNone). "&" marks an accelerator: it is not drawn and the
// next character is underlined; "&&" draws one "&". Never read as markup.

#include <memory>
#include <string>

#include "toolkit/control.h"
#include "toolkit/graphics.h"

typedef struct _PangoLayout PangoLayout;

class TLabel : public TControl {
 public:
  explicit TLabel(TControlHost* host);
  ~TLabel() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont& Font() { return font_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);
  // True exactly when Color is clNone, unless set otherwise.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  void Loaded() override;
  void Paint(cairo_t* cr) override;
  bool PaintsWholeBox() const override;
  // The font's pixel height follows the resolution.
  void ScaleToResolution(int pixelsPerInch, int designPixelsPerInch) override;
  void SettleSize() override;

 private:
  // The font or the reading of "&" changed: drop the layout, resize, repaint.
  void TextChanged();
  // Sizes the box to the text again (once loading is complete, and the
  // window's creation too) and repaints.
  void Remeasure();
  // Makes the box the size of the caption in the font (1 x 1 when empty).
  void AdjustSize();
  // The caption laid out in the font, made when first needed.
  PangoLayout* Layout();

  std::string caption_;
  TColor color_ = clNone;
  TFont font_;
  bool autoSize_ = true;
  bool showAccelChar_ = true;
  bool transparent_ = true;
  // The caption laid out in the font, kept while the font stays: a new
  // caption is set into it. Defined in the source, so that this header
  // needs no Pango.
  struct Text;
  std::unique_ptr<Text> text_;
};
