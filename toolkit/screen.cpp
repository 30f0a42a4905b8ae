#include "toolkit/screen.h"

#include <gtk/gtk.h>

#include <cmath>

TScreen* Screen = nullptr;

TRect TScreen::FirstMonitor() const {
  GdkRectangle geometry{};
  gdk_screen_get_monitor_geometry(gdk_screen_get_default(), 0, &geometry);
  return {geometry.x, geometry.y, geometry.width, geometry.height};
}

int TScreen::Width() const { return FirstMonitor().Width; }

int TScreen::Height() const { return FirstMonitor().Height; }

int TScreen::PixelsPerInch() const {
  GdkScreen* screen = gdk_screen_get_default();
  // The desktop's font resolution reaches the screen once GTK has read its
  // settings.
  gtk_settings_get_for_screen(screen);
  const double resolution = gdk_screen_get_resolution(screen);
  if (resolution >= 1) return static_cast<int>(std::lround(resolution));
  const int widthMm = gdk_screen_get_width_mm(screen);
  if (widthMm <= 0) return 96;  // the display tells nothing: the design resolution
  return static_cast<int>(std::lround(gdk_screen_get_width(screen) / (widthMm / 25.4)));
}
