#pragma once
// What the form keeps of its native window: the window itself, its signal
// handlers, the off-screen copy it paints into and the pointer shapes it
// gives. Private to the form's sources.

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>

#include "toolkit/form.h"
#include "toolkit/gtk_handles.h"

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
  // Gives the window the pixmap of the control that paints all of it, each
  // pixel once, as its background; the style's background when none does.
  // Called as the window is shown and at every paint of all of it.
  void UpdateBackground(const TForm& form, GdkWindow* shown);

  GtkWidget* window = nullptr;
  GObjectPtr<GdkPixmap> backBuffer;
  CairoSurfacePtr backBufferSurface;
  GObjectPtr<GdkGC> copyContext;
  bool slideBackground = false;        // the window's background is a control's pixmap
  std::optional<TCursor> shownCursor;  // the pointer shape last given to the window
  GdkCursorPtr blankCursor;
  GdkCursorPtr arrowCursor;
};
