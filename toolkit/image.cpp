#include "toolkit/image.h"

#include "toolkit/form.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/image_fill.h"

TImage::TImage(TForm* form) : TControl(form) {
  picture_.DrawSize = [this](int pictureWidth, int pictureHeight) { return DrawSize(pictureWidth, pictureHeight); };
  picture_.OnChange = [this] { Invalidate(); };
}

void TImage::SetStretch(bool stretch) {
  if (stretch == stretch_) return;
  stretch_ = stretch;
  Invalidate();
}

void TImage::SetProportional(bool proportional) {
  if (proportional == proportional_) return;
  proportional_ = proportional;
  Invalidate();
}

void TImage::SetCenter(bool center) {
  if (center == center_) return;
  center_ = center;
  Invalidate();
}

imaging::Size TImage::DrawSize(int pictureWidth, int pictureHeight) const {
  return FillSize(pictureWidth, pictureHeight, Width(), Height(), {stretch_, proportional_});
}

void TImage::Paint(cairo_t* cr) {
  if (picture_.Empty()) return;
  const imaging::Size size = DrawSize(picture_.Width(), picture_.Height());
  if (size.width <= 0 || size.height <= 0) return;
  const imaging::Bitmap& bitmap = picture_.Rendering(size.width, size.height);
  if (bitmap.Empty()) return;
  // Cairo only reads a source surface; the cast does not let it write.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels.data()));
  CairoSurfacePtr surface(
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.width * 4));
  const int x = center_ ? (Width() - bitmap.width) / 2 : 0;
  const int y = center_ ? (Height() - bitmap.height) / 2 : 0;
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, surface.get(), x, y);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);  // drop the surface before it is freed
}
