#pragma once
// An image: a picture drawn in a box by the fill rules (Stretch,
// Proportional, Center), alpha blended over what lies beneath.

#include <memory>

#include "imaging/picture.h"
#include "toolkit/control.h"

typedef struct _cairo_surface cairo_surface_t;
class PixmapStream;

class TImage : public TControl {
 public:
  explicit TImage(TControlHost* host);
  ~TImage() override;

  TPicture& Picture() { return picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool proportional);
  bool Center() const { return center_; }
  void SetCenter(bool center);

  void Paint(cairo_t* cr) override;
  // True for an opaque streamed picture drawn at the box's own size: then
  // nothing beneath the box needs drawing, and the display copies the
  // pixmap in one go, each pixel once.
  bool PaintsWholeBox() const override;
  bool PaintsEachPixelOnce() const override { return PaintsWholeBox(); }
  unsigned long BoxPixmap(int& depth) const override;

 protected:
  void BoundsChanged() override;

 private:
  // Tells the picture where it is drawn, before any load.
  void UpdateDrawBox();
  void PaintStreamed(cairo_t* cr, const PixmapStream& streamed, imaging::Size size);

  // The rendering as the display keeps it, made once per picture and size,
  // so that a repaint (the clock's, every second) copies it on the display
  // side instead of sending the pixels again.
  cairo_surface_t* DisplayCopy(cairo_t* cr, const imaging::Bitmap& bitmap);

  TPicture picture_;
  struct KeptCopy;  // a Cairo surface: defined where Cairo's header is included
  std::unique_ptr<KeptCopy> displayCopy_;
  bool stretch_ = false;
  bool proportional_ = false;
  bool center_ = false;
};
