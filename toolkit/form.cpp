#include "toolkit/form.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "toolkit/color.h"
#include "toolkit/dispatch.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/icon.h"
#include "toolkit/key_filter.h"
#include "toolkit/screen.h"

struct TForm::Native {
  explicit Native(TForm* form);

  // Signal handlers; each passes the dispatch point.
  static gboolean OnExpose(GtkWidget*, GdkEventExpose*, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self);

  // Paints `region` of the window: every control under it, in order.
  static void Paint(TForm& form, GdkWindow* shown, const GdkRegion* region);

  // The off-screen copy of the window, made at the window's size and kept,
  // and its drawing surface, kept with it: a surface made for each paint
  // would cost the display a picture made and freed every time.
  cairo_surface_t* BackBuffer(GdkWindow* shown);
  // Copies `region` of the back buffer to the window.
  void ShowFromBackBuffer(GdkWindow* shown, GdkRegion* region);
  // The part of `region` that control `under`, the one under all of the
  // exposed area, may paint straight on the window; null when it all goes
  // through the back buffer.
  static GdkRegionPtr StraightPart(const TForm& form, const GdkRegion* region, std::size_t under);

  GtkWidget* window = nullptr;
  GObjectPtr<GdkPixmap> backBuffer;
  CairoSurfacePtr backBufferSurface;
  GObjectPtr<GdkGC> copyContext;
  std::optional<TCursor> shownCursor;  // the pointer shape last given to the window
  GdkCursorPtr blankCursor;
  GdkCursorPtr arrowCursor;
};

TForm::Native::Native(TForm* form) : window(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  // The form paints everything itself, into an off-screen buffer of its own
  // that it keeps: every paint draws there and then copies what it drew to
  // the window, so no layer is ever seen half drawn, and the display is
  // spared making and filling a screen-sized buffer for every paint, as
  // GTK's own double buffering would.
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_set_double_buffered(window, FALSE);
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK | GDK_EXPOSURE_MASK);
  g_signal_connect(window, "expose-event", G_CALLBACK(&Native::OnExpose), form);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&Native::OnKey), form);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(&Native::OnMotion), form);
  // The window lives as long as the form: a close request from the window
  // manager does not destroy it under the form's feet.
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

TForm::TForm(TComponent* owner) : TControlHost(owner), native_(std::make_unique<Native>(this)) {}

TForm::~TForm() {
  // Controls tell the form when they go, so they go while it still stands.
  DestroyComponents();
  gtk_widget_destroy(native_->window);
}

GtkWidget* TForm::Widget() const { return native_->window; }

void TForm::FinishCreation(bool applicationScaled) {
  const TWindowState stateBefore = windowState_;
  Dispatch([this] {
    if (OnCreate) OnCreate(this);
  });
  if (stateBefore != windowState_ && windowState_ == TWindowState::wsFullScreen) {
    bounds_.Width = Screen->Width();
    bounds_.Height = Screen->Height();
  }
  ApplyResolutionScaling(applicationScaled);
  gtk_widget_realize(native_->window);
  ApplyPointerShape(cursor_);
}

void TForm::ApplyResolutionScaling(bool applicationScaled) {
  if (!applicationScaled || !scaled_) return;
  const int pixelsPerInch = Screen->PixelsPerInch();
  if (pixelsPerInch == DesignTimePPI()) return;
  for (TControl* control : controls_) control->ScaleToResolution(pixelsPerInch, DesignTimePPI());
}

void TForm::SetLeft(int left) {
  bounds_.Left = left;
  ApplyGeometry();
}

void TForm::SetTop(int top) {
  bounds_.Top = top;
  ApplyGeometry();
}

void TForm::SetWidth(int width) {
  bounds_.Width = width;
  ApplyGeometry();
}

void TForm::SetHeight(int height) {
  bounds_.Height = height;
  ApplyGeometry();
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  gtk_window_set_title(GTK_WINDOW(native_->window), caption_.c_str());
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  gtk_window_set_decorated(GTK_WINDOW(native_->window), style != TBorderStyle::bsNone);
}

void TForm::SetWindowState(TWindowState state) {
  if (state == windowState_) return;
  windowState_ = state;
  if (!visible_) return;  // takes effect when the window is shown
  if (windowState_ == TWindowState::wsFullScreen) {
    gtk_window_fullscreen(GTK_WINDOW(native_->window));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(native_->window));
  }
  ApplyGeometry();
}

void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (!native_->shownCursor) ApplyPointerShape(cursor_);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  InvalidateRect({0, 0, bounds_.Width, bounds_.Height});
}

void TForm::SetIcon(std::span<const unsigned char> icoBytes) { SetWindowIcons(GTK_WINDOW(native_->window), icoBytes); }

void TForm::Show() {
  visible_ = true;
  ApplyGeometry();
  if (windowState_ == TWindowState::wsFullScreen) gtk_window_fullscreen(GTK_WINDOW(native_->window));
  gtk_widget_show(native_->window);
  gtk_window_present(GTK_WINDOW(native_->window));
}

void TForm::ApplyGeometry() {
  if (!visible_) return;  // a hidden window is placed when it is shown
  GtkWindow* window = GTK_WINDOW(native_->window);
  if (windowState_ == TWindowState::wsFullScreen) {
    // Window managers honour the full-screen state; without one, the window
    // covers the first monitor by its own position and size.
    const TRect monitor = Screen->FirstMonitor();
    gtk_window_move(window, monitor.Left, monitor.Top);
    gtk_window_set_default_size(window, monitor.Width, monitor.Height);
    gtk_window_resize(window, monitor.Width, monitor.Height);
    return;
  }
  int left = bounds_.Left;
  int top = bounds_.Top;
  if (position_ == TPosition::poScreenCenter) {
    left = (Screen->Width() - bounds_.Width) / 2;
    top = (Screen->Height() - bounds_.Height) / 2;
  }
  gtk_window_move(window, left, top);
  const int width = std::max(bounds_.Width, 1);
  const int height = std::max(bounds_.Height, 1);
  gtk_window_set_default_size(window, width, height);
  gtk_window_resize(window, width, height);
}

bool TForm::BindField(const std::string& name, TComponent* component) const {
  auto it = fields_.find(name);
  return it != fields_.end() && it->second(component);
}

const TNotifyEvent* TForm::FindNotifyMethod(const std::string& name) const {
  auto it = notifyMethods_.find(name);
  return it == notifyMethods_.end() ? nullptr : &it->second;
}

const TKeyPressEvent* TForm::FindKeyPressMethod(const std::string& name) const {
  auto it = keyMethods_.find(name);
  return it == keyMethods_.end() ? nullptr : &it->second;
}

void TForm::AddControl(TControl* control) { controls_.push_back(control); }

void TForm::RemoveControl(TControl* control) { std::erase(controls_, control); }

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

gboolean TForm::Native::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  const std::optional<char> typed = TypedCharacter(event->keyval, event->state);
  if (!typed) return FALSE;
  auto* form = static_cast<TForm*>(self);
  Dispatch([&] {
    char key = *typed;
    if (form->OnKeyPress) form->OnKeyPress(form, key);
  });
  return TRUE;
}

gboolean TForm::Native::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  Dispatch([&] { form->UpdatePointerShape(static_cast<int>(event->x), static_cast<int>(event->y)); });
  return FALSE;
}

void TForm::UpdatePointerShape(int x, int y) {
  TCursor shape = cursor_;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) {
      shape = (*it)->Cursor();
      break;
    }
  }
  ApplyPointerShape(shape);
}

void TForm::ApplyPointerShape(TCursor shape) {
  GdkWindow* window = gtk_widget_get_window(native_->window);
  if (!window) return;  // set when the native window is created
  if (native_->shownCursor && *native_->shownCursor == shape) return;
  GdkCursorPtr& cursor = shape == TCursor::crNone ? native_->blankCursor : native_->arrowCursor;
  if (!cursor) {
    cursor.reset(gdk_cursor_new_for_display(gdk_drawable_get_display(window),
                                            shape == TCursor::crNone ? GDK_BLANK_CURSOR : GDK_LEFT_PTR));
  }
  gdk_window_set_cursor(window, cursor.get());
  native_->shownCursor = shape;
}
