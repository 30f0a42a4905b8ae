#pragma once
// A visual component: a box on its form, painted by the form in stacking
// order and clipped to the box. Every setter that changes what shows asks
// the form for a repaint of the affected area; nothing paints on the spot.

#include <cairo.h>

#include "toolkit/component.h"

class TForm;

enum class TCursor { crDefault, crNone };

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }
  bool operator==(const TRect&) const = default;
};

class TControl : public TComponent {
 public:
  // The owner must be the form the control lives on.
  explicit TControl(TForm* form);
  ~TControl() override;

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetBounds(const TRect& bounds);
  const TRect& BoundsRect() const { return bounds_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }

  TForm* Form() const { return form_; }

  // Paints in the control's own coordinates; the form has set the clip to
  // the box and the origin to its top-left corner.
  virtual void Paint(cairo_t* cr) = 0;
  // Asks the form to repaint the control's box.
  void Invalidate();

 private:
  TForm* form_;
  TRect bounds_;
  bool visible_ = true;
  TCursor cursor_ = TCursor::crDefault;
};
