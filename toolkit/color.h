#pragma once
// Turning a TColor into a Cairo source colour.

#include <cairo.h>
#include <gtk/gtk.h>

#include "toolkit/graphics.h"

enum class DefaultColorRole { Background, Text };

// clDefault means the theme's colour of that role for the widget.
void SetSourceColor(cairo_t* cr, TColor color, GtkWidget* widget, DefaultColorRole role);
