/*
 * Keeps a control's box and visibility and tells the host which areas to repaint. Construction and
 * destruction both call the host, so it must outlive the control.
 */
#include "toolkit/control.h"

TControl::TControl(TControlHost* host) : TComponent(host), host_(host) { host_->AddControl(this); }

TControl::~TControl() {
  Invalidate();
  host_->RemoveControl(this);
}

void TControl::SetLeft(int left) { SetBounds({left, bounds_.Top, bounds_.Width, bounds_.Height}); }
void TControl::SetTop(int top) { SetBounds({bounds_.Left, top, bounds_.Width, bounds_.Height}); }
void TControl::SetWidth(int width) { SetBounds({bounds_.Left, bounds_.Top, width, bounds_.Height}); }
void TControl::SetHeight(int height) { SetBounds({bounds_.Left, bounds_.Top, bounds_.Width, height}); }

void TControl::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  // Both boxes need repainting: moving Left from 0 to 50 at width 20 uncovers 0 to 20 and covers
  // 50 to 70.
  Invalidate();
  bounds_ = bounds;
  BoundsChanged();
  Invalidate();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Invalidate would skip a control that was just hidden.
  host_->InvalidateRect(bounds_);
}

void TControl::Invalidate() {
  if (visible_) host_->InvalidateRect(bounds_);
}
