/*
 * Builds Pango layouts from a caption and a TFont and measures them. CreateTextLayout lays the
 * font's own settings over the desktop font, then leaves the text to SetLayoutText, which also
 * serves alone to change a caption later. All layouts share the context SharedContext makes at its
 * first call, so the screen's font options are read once, at that moment.
 */
#include "toolkit/text_layout.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include "toolkit/accel_text.h"

namespace {

// Font sizes are absolute pixel heights, so the context's resolution is
// fixed: a label measures the same whatever the desktop's font setting.
PangoContext* SharedContext() {
  static GObjectPtr<PangoContext> context = [] {
    GObjectPtr<PangoContext> created(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    // Only sizes in points depend on this: 10 points come to 10 * 96 / 72, about 13.3 pixels.
    pango_cairo_context_set_resolution(created.get(), 96.0);
    if (GdkScreen* screen = gdk_screen_get_default()) {
      if (const cairo_font_options_t* options = gdk_screen_get_font_options(screen)) {
        pango_cairo_context_set_font_options(created.get(), options);
      }
    }
    return created;
  }();
  return context.get();
}

// The desktop's default font, for a font left at its defaults.
PangoFontDescriptionPtr DesktopFont() {
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    // The property comes back as a new string, hence the g_free below, which accepts null too.
    g_object_get(settings, "gtk-font-name", &name, nullptr);
  }
  PangoFontDescriptionPtr description(pango_font_description_from_string(name ? name : "Sans 10"));
  g_free(name);
  return description;
}

PangoFontDescriptionPtr Describe(const TFont& font) {
  PangoFontDescriptionPtr description = DesktopFont();
  if (font.Name() != "default") pango_font_description_set_family(description.get(), font.Name().c_str());
  pango_font_description_set_weight(description.get(), font.Bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // A height of zero or less keeps the desktop font's size; 20 pixels become 20 * 1024 = 20480
  // Pango units.
  if (font.PixelHeight() > 0) {
    pango_font_description_set_absolute_size(description.get(), font.PixelHeight() * PANGO_SCALE);
  }
  return description;
}

}  // namespace

GObjectPtr<PangoLayout> CreateTextLayout(const std::string& caption, const TFont& font, bool showAccelChar) {
  GObjectPtr<PangoLayout> layout(pango_layout_new(SharedContext()));
  PangoFontDescriptionPtr description = Describe(font);
  pango_layout_set_font_description(layout.get(), description.get());
  SetLayoutText(layout.get(), caption, showAccelChar);
  return layout;
}

void SetLayoutText(PangoLayout* layout, const std::string& caption, bool showAccelChar) {
  if (!showAccelChar) {
    pango_layout_set_text(layout, caption.data(), static_cast<int>(caption.size()));
    // A reused layout would otherwise keep the underlines of its previous caption.
    pango_layout_set_attributes(layout, nullptr);
    return;
  }
  const AccelText accel = ParseAccelText(caption);
  pango_layout_set_text(layout, accel.text.data(), static_cast<int>(accel.text.size()));
  PangoAttrListPtr attributes(pango_attr_list_new());
  for (const AccelText::Range& range : accel.underlined) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // Byte offsets into accel.text, not the caption; without them the underline would span the
    // whole text.
    underline->start_index = static_cast<guint>(range.start);
    underline->end_index = static_cast<guint>(range.end);
    pango_attr_list_insert(attributes.get(), underline);  // the list owns it
  }
  // The layout takes its own reference, so the local handle may let go.
  pango_layout_set_attributes(layout, attributes.get());
}

TextExtent MeasureTextLayout(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return {logical.width, logical.height};
}

void PrepareFontLibrary() { SharedContext(); }
