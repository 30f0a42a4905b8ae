// How the form paints: the areas its controls ask for, in stacking order,
// through its back buffer, and an opaque slide straight on the window.

#include <gtk/gtk.h>

#include <algorithm>

#include "runtime/startup_marks.h"
#include "toolkit/color.h"
#include "toolkit/dispatch.h"
#include "toolkit/form_native.h"

// Last: the X headers' macros would clash with the names above.
#include <gdk/gdkx.h>

namespace {

// Whether two boxes share at least one pixel.
bool Overlap(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Left + a.Width, b.Left + b.Width) &&
         std::max(a.Top, b.Top) < std::min(a.Top + a.Height, b.Top + b.Height);
}

// Whether a box holds the whole of an area.
bool Holds(const TRect& box, const TRect& area) {
  return box.Left <= area.Left && box.Top <= area.Top && area.Left + area.Width <= box.Left + box.Width &&
         area.Top + area.Height <= box.Top + box.Height;
}

}  // namespace

// GDK gathers the areas asked for into one expose event, sent once the
// handler that asked has returned, at its repaint priority. Before the
// native window exists nothing needs painting: the expose that first shows
// the window paints it all.
void TForm::InvalidateRect(const TRect& rect) {
  GdkWindow* shown = gtk_widget_get_window(native_->window);
  if (shown == nullptr) return;
  const GdkRectangle area{rect.Left, rect.Top, rect.Width, rect.Height};
  gdk_window_invalidate_rect(shown, &area, FALSE);
}

gboolean TForm::Native::OnExpose(GtkWidget* widget, GdkEventExpose* event, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  Dispatch([&] { Paint(*form, gtk_widget_get_window(widget), event->region); });
  MarkStartup("painted");
  return TRUE;
}

// Where the control under the whole area paints each pixel once and no
// control above it reaches, it paints straight on the window: repainting a
// full-screen slide then costs the display one copy of the screen instead
// of two, into the back buffer and out of it. The rest is drawn in the back
// buffer first; the two parts then reach the window in consecutive
// requests, so no pixel is ever seen half drawn.
void TForm::Native::Paint(TForm& form, GdkWindow* shown, const GdkRegion* region) {
  GdkRectangle clipbox;
  gdk_region_get_clipbox(region, &clipbox);
  const TRect area{clipbox.x, clipbox.y, clipbox.width, clipbox.height};
  // A new slide, or a slide's box changed, repaints the whole window; a
  // clock tick only its own box.
  if (Holds(area, {0, 0, form.Width(), form.Height()})) form.native_->UpdateBackground(form, shown);
  const std::size_t under = form.FirstControlToPaint(area);
  GdkRegionPtr straight = StraightPart(form, region, under);
  GdkRegionPtr buffered(gdk_region_copy(region));
  if (straight) gdk_region_subtract(buffered.get(), straight.get());
  if (!gdk_region_empty(buffered.get())) {
    GdkRectangle extents;
    gdk_region_get_clipbox(buffered.get(), &extents);
    {
      CairoPtr cr(cairo_create(form.native_->BackBuffer(shown)));
      gdk_cairo_region(cr.get(), buffered.get());
      cairo_clip(cr.get());
      form.PaintArea(cr.get(), {extents.x, extents.y, extents.width, extents.height});
      cairo_surface_flush(cairo_get_target(cr.get()));
    }
    form.native_->ShowFromBackBuffer(shown, buffered.get());
  }
  if (straight) {
    CairoPtr cr(gdk_cairo_create(shown));
    gdk_cairo_region(cr.get(), straight.get());
    cairo_clip(cr.get());
    PaintControl(cr.get(), *form.controls_[under]);
    cairo_surface_flush(cairo_get_target(cr.get()));
  }
}

// The display fills a window with its background as it maps it and as it
// uncovers it, before the first expose: with the slide there, the slide is
// on screen that soon, the form's paint only adding what lies above it.
// The pixmap is given again at every paint of the whole window, never
// remembered by its number: the display may hand that number out again
// once it is freed.
void TForm::Native::UpdateBackground(const TForm& form, GdkWindow* shown) {
  const TRect whole{0, 0, form.Width(), form.Height()};  // the window's size, once shown
  const std::size_t under = form.FirstControlToPaint(whole);
  unsigned long pixmap = 0;
  if (under < form.controls_.size() && form.controls_[under]->BoundsRect() == whole &&
      form.controls_[under]->PaintsEachPixelOnce()) {
    int depth = 0;
    pixmap = form.controls_[under]->BoxPixmap(depth);
    if (depth != gdk_drawable_get_depth(shown)) pixmap = 0;
  }
  if (pixmap != 0) {
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(shown), GDK_WINDOW_XID(shown), pixmap);
  } else if (slideBackground) {
    gtk_style_set_background(gtk_widget_get_style(window), shown, GTK_STATE_NORMAL);
  }
  slideBackground = pixmap != 0;
}

void TForm::UpdateWindowBackground() {
  if (GdkWindow* shown = gtk_widget_get_window(native_->window)) native_->UpdateBackground(*this, shown);
}

GdkRegionPtr TForm::Native::StraightPart(const TForm& form, const GdkRegion* region, std::size_t under) {
  if (under == form.controls_.size() || !form.controls_[under]->PaintsEachPixelOnce()) return nullptr;
  GdkRegionPtr straight(gdk_region_copy(region));
  for (std::size_t i = under + 1; i < form.controls_.size(); ++i) {
    const TControl* above = form.controls_[i];
    if (!above->Visible()) continue;
    const TRect& box = above->BoundsRect();
    const GdkRectangle rectangle{box.Left, box.Top, box.Width, box.Height};
    GdkRegionPtr covered(gdk_region_rectangle(&rectangle));
    gdk_region_subtract(straight.get(), covered.get());
  }
  if (gdk_region_empty(straight.get())) return nullptr;
  return straight;
}

cairo_surface_t* TForm::Native::BackBuffer(GdkWindow* shown) {
  int width = 0, height = 0;
  gdk_drawable_get_size(shown, &width, &height);
  int bufferWidth = 0, bufferHeight = 0;
  if (backBuffer) gdk_drawable_get_size(backBuffer.get(), &bufferWidth, &bufferHeight);
  if (!backBuffer || bufferWidth != width || bufferHeight != height) {
    // The old one goes first, its surface before it: two would hold the
    // display's memory twice.
    backBufferSurface.reset();
    backBuffer.reset();
    backBuffer.reset(gdk_pixmap_new(shown, std::max(width, 1), std::max(height, 1), -1));
    CairoPtr cr(gdk_cairo_create(backBuffer.get()));
    backBufferSurface.reset(cairo_surface_reference(cairo_get_target(cr.get())));
  }
  return backBufferSurface.get();
}

void TForm::Native::ShowFromBackBuffer(GdkWindow* shown, GdkRegion* region) {
  if (!copyContext) copyContext.reset(gdk_gc_new(shown));
  gdk_gc_set_clip_region(copyContext.get(), region);
  GdkRectangle extents;
  gdk_region_get_clipbox(region, &extents);
  gdk_draw_drawable(shown, copyContext.get(), backBuffer.get(), extents.x, extents.y, extents.x, extents.y,
                    extents.width, extents.height);
}

// The topmost control that paints all of its box over the whole area hides
// everything under it there (the clock's label, repainted every second).
std::size_t TForm::FirstControlToPaint(const TRect& area) const {
  for (std::size_t i = controls_.size(); i-- > 0;) {
    const TControl* control = controls_[i];
    if (control->Visible() && control->PaintsWholeBox() && Holds(control->BoundsRect(), area)) return i;
  }
  return controls_.size();
}

void TForm::PaintArea(cairo_t* cr, const TRect& area) {
  std::size_t first = FirstControlToPaint(area);
  if (first == controls_.size()) {
    first = 0;
    SetSourceColor(cr, color_, native_->window, DefaultColorRole::Background);
    cairo_paint(cr);
  }
  for (std::size_t i = first; i < controls_.size(); ++i) {
    TControl* control = controls_[i];
    if (control->Visible() && Overlap(area, control->BoundsRect())) PaintControl(cr, *control);
  }
}

void TForm::PaintControl(cairo_t* cr, TControl& control) {
  const TRect& box = control.BoundsRect();
  CairoSaved saved(cr);
  cairo_translate(cr, box.Left, box.Top);
  cairo_rectangle(cr, 0, 0, box.Width, box.Height);
  cairo_clip(cr);
  control.Paint(cr);
}
