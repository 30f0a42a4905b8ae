#pragma once
// A visual component: a box on the window that holds it, painted by that
// window in stacking order and clipped to the box. Every setter that changes
// what shows asks the window for a repaint of the affected area; nothing
// paints on the spot.

#include "toolkit/component.h"

// The platform's types are named here only; their use stays in the sources.
typedef struct _cairo cairo_t;
typedef struct _GtkWidget GtkWidget;

enum class TCursor { crDefault, crNone };

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }
  bool operator==(const TRect&) const = default;
};

class TControl;

// The window that holds controls: it keeps them in stacking order, and
// repaints the areas they ask for.
class TControlHost : public TComponent {
 public:
  using TComponent::TComponent;

  virtual void AddControl(TControl* control) = 0;
  virtual void RemoveControl(TControl* control) = 0;
  virtual void InvalidateRect(const TRect& rect) = 0;
  // The native window, whose theme gives clDefault its colours.
  virtual GtkWidget* Widget() const = 0;
  // While the window is being created nothing reads the size a control
  // takes from its content, so such a control sizes itself once, when the
  // window settles its controls (TControl::SettleSize), in its final font
  // rather than in every font it passes through.
  virtual bool DefersSizing() const { return false; }
};

class TControl : public TComponent {
 public:
  // The owner is the window the control lives on.
  explicit TControl(TControlHost* host);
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

  TControlHost* Host() const { return host_; }

  // Paints in the control's own coordinates; the window has set the clip to
  // the box and the origin to its top-left corner.
  virtual void Paint(cairo_t* cr) = 0;
  // Whether Paint covers every pixel of the box with solid colour, so that
  // nothing under the control needs painting where the box lies.
  virtual bool PaintsWholeBox() const { return false; }
  // Whether Paint also writes each pixel of the box only once, with its
  // final colour: then the window may take it straight, with nothing ever
  // seen half drawn. Implies PaintsWholeBox.
  virtual bool PaintsEachPixelOnce() const { return false; }
  // The display's pixmap that holds what Paint writes over the whole box,
  // at the box's size, and its depth; 0 when there is none.
  virtual unsigned long BoxPixmap(int& /*depth*/) const { return 0; }
  // Asks the window to repaint the control's box.
  void Invalidate();
  // The screen shows pixelsPerInch where the window was designed for
  // designPixelsPerInch: what depends on the resolution grows or shrinks.
  // Nothing, unless a control says otherwise.
  virtual void ScaleToResolution(int /*pixelsPerInch*/, int /*designPixelsPerInch*/) {}
  // The window's creation is over: a control that waited (DefersSizing)
  // takes its size now.
  virtual void SettleSize() {}

 protected:
  // The box moved or changed its size.
  virtual void BoundsChanged() {}

 private:
  TControlHost* host_;
  TRect bounds_;
  bool visible_ = true;
  TCursor cursor_ = TCursor::crDefault;
};
