#include "toolkit/image.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <utility>

#include "toolkit/argb_upload.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/pixmap_stream.h"
#include "toolkit/x_handles.h"

// The display's copy of one bitmap at one size.
struct TImage::KeptCopy {
  CairoSurfacePtr surface;
  const imaging::Bitmap* of = nullptr;
  imaging::Size size;
};

TImage::TImage(TControlHost* host) : TControl(host) {
  UpdateDrawBox();
  // A slide goes straight to the display as it is decoded, rather than
  // decoded whole here and sent at the first paint.
  picture_.StreamFilesTo([](imaging::Size drawn, bool opaque) -> std::unique_ptr<imaging::StripTarget> {
    return PixmapStream::Open(drawn, opaque);
  });
  picture_.OnChange = [this] {
    displayCopy_.reset();
    Invalidate();
  };
}

TImage::~TImage() = default;

void TImage::SetStretch(bool stretch) {
  if (stretch == stretch_) return;
  stretch_ = stretch;
  UpdateDrawBox();
  Invalidate();
}

void TImage::SetProportional(bool proportional) {
  if (proportional == proportional_) return;
  proportional_ = proportional;
  UpdateDrawBox();
  Invalidate();
}

void TImage::SetCenter(bool center) {
  if (center == center_) return;
  center_ = center;
  Invalidate();
}

void TImage::UpdateDrawBox() { picture_.SetDrawBox({Width(), Height()}, {stretch_, proportional_}); }

void TImage::BoundsChanged() { UpdateDrawBox(); }

bool TImage::PaintsWholeBox() const {
  if (picture_.Empty()) return false;
  const auto* streamed = dynamic_cast<const PixmapStream*>(picture_.Streamed());
  const imaging::Size box{Width(), Height()};
  return streamed != nullptr && streamed->Opaque() && streamed->Extent() == box && picture_.DrawSize() == box;
}

unsigned long TImage::BoxPixmap(int& depth) const {
  if (!PaintsWholeBox()) return 0;
  const auto* streamed = static_cast<const PixmapStream*>(picture_.Streamed());
  depth = streamed->Depth();
  return streamed->XPixmap();
}

void TImage::Paint(cairo_t* cr) {
  if (picture_.Empty()) return;
  const imaging::Size size = picture_.DrawSize();
  if (size.width <= 0 || size.height <= 0) return;
  if (const auto* streamed = dynamic_cast<const PixmapStream*>(picture_.Streamed())) {
    PaintStreamed(cr, *streamed, size);
    return;
  }
  const imaging::Bitmap& bitmap = picture_.Rendering(size.width, size.height);
  if (bitmap.Empty()) return;
  const int x = center_ ? (Width() - bitmap.width) / 2 : 0;
  const int y = center_ ? (Height() - bitmap.height) / 2 : 0;
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, DisplayCopy(cr, bitmap), x, y);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);  // let go of the copy
}

// The pixmap is made at the draw size of its load; should the box have
// changed since, the display scales it (no file is read again).
void TImage::PaintStreamed(cairo_t* cr, const PixmapStream& streamed, imaging::Size size) {
  const imaging::Size extent = streamed.Extent();
  CairoSaved saved(cr);
  cairo_translate(cr, center_ ? (Width() - size.width) / 2 : 0, center_ ? (Height() - size.height) / 2 : 0);
  if (extent != size) {
    cairo_scale(cr, static_cast<double>(size.width) / extent.width, static_cast<double>(size.height) / extent.height);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, streamed.Surface(), 0, 0);
  cairo_paint(cr);
}

namespace {

// Sends the pixels straight into an X pixmap of the same layout (32-bit
// premultiplied ARGB), so that no shared-memory upload buffer the size of
// the screen stays mapped in the process. False when the copy is not such a
// pixmap: the caller paints it instead.
bool PutPixels(cairo_surface_t* copy, const imaging::Bitmap& bitmap) {
  if (cairo_surface_get_type(copy) != CAIRO_SURFACE_TYPE_XLIB || cairo_xlib_surface_get_depth(copy) != 32) {
    return false;
  }
  Display* display = cairo_xlib_surface_get_display(copy);
  const Drawable pixmap = cairo_xlib_surface_get_drawable(copy);
  cairo_surface_flush(copy);
  const XGcPtr gc = MakeGc(display, pixmap);
  if (!gc) return false;
  const bool put = PutArgbRows(display, pixmap, gc.get(), bitmap.pixels.data(), bitmap.width, 0, bitmap.height);
  if (put) cairo_surface_mark_dirty(copy);
  return put;
}

}  // namespace

cairo_surface_t* TImage::DisplayCopy(cairo_t* cr, const imaging::Bitmap& bitmap) {
  const imaging::Size size{bitmap.width, bitmap.height};
  if (displayCopy_ && displayCopy_->of == &bitmap && displayCopy_->size == size) return displayCopy_->surface.get();
  CairoSurfacePtr surface(
      cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR_ALPHA, bitmap.width, bitmap.height));
  if (!PutPixels(surface.get(), bitmap)) {
    // Cairo only reads a source surface; the cast does not let it write.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels.data()));
    CairoSurfacePtr pixels(
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.width * 4));
    CairoPtr copy(cairo_create(surface.get()));
    cairo_set_operator(copy.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy.get(), pixels.get(), 0, 0);
    cairo_paint(copy.get());
  }
  displayCopy_ = std::make_unique<KeptCopy>(KeptCopy{std::move(surface), &bitmap, size});
  return displayCopy_->surface.get();
}
