/*
 * Sets Cairo's source from the widget's normal-state theme style or from the colour value itself,
 * scaling either to Cairo's 0 to 1 range.
 */
#include "toolkit/color.h"

namespace {

void SetSourceGdkColor(cairo_t* cr, const GdkColor& color) {
  cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0);
}

}  // namespace

void SetSourceColor(cairo_t* cr, TColor color, GtkWidget* widget, DefaultColorRole role) {
  if (color == clDefault) {
    GtkStyle* style = gtk_widget_get_style(widget);
    if (role == DefaultColorRole::Background) {
      SetSourceGdkColor(cr, style->bg[GTK_STATE_NORMAL]);
    } else {
      SetSourceGdkColor(cr, style->text[GTK_STATE_NORMAL]);
    }
    return;
  }
  // Red is the lowest byte: 0x0000FF gives 1, 0, 0.
  cairo_set_source_rgb(cr, static_cast<double>(color & 0xFF) / 255.0, static_cast<double>((color >> 8) & 0xFF) / 255.0,
                       static_cast<double>((color >> 16) & 0xFF) / 255.0);
}
