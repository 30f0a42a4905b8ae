#include "toolkit/font_preparation.h"

#include <pango/pangocairo.h>

#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "toolkit/form_description.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/resource.h"

namespace {

struct LabelFont {
  std::string family;
  bool bold = false;
  int pixelHeight = 0;
};

// The fonts the labels of the stored window descriptions ask for.
std::vector<LabelFont> StoredLabelFonts() {
  std::vector<LabelFont> fonts;
  for (const Resource& resource : EmbeddedResources()) {
    if (!resource.name.ends_with(".form")) continue;
    const form_description::Document document = form_description::Parse(
        std::string_view(reinterpret_cast<const char*>(resource.bytes.data()), resource.bytes.size()));
    for (const form_description::Component& component : document.components) {
      if (component.className != "TLabel") continue;
      LabelFont font;
      for (const form_description::Property& property : component.properties) {
        if (property.name == "Font.Name") {
          if (const auto* text = std::get_if<std::string>(&property.value)) font.family = *text;
        } else if (property.name == "Font.Height") {
          if (const auto* height = std::get_if<long long>(&property.value)) {
            font.pixelHeight = static_cast<int>(*height < 0 ? -*height : *height);
          }
        } else if (property.name == "Font.Style") {
          if (const auto* style = std::get_if<form_description::Set>(&property.value)) {
            for (const std::string& member : style->members) font.bold = font.bold || member == "fsBold";
          }
        }
      }
      if (!font.family.empty()) fonts.push_back(font);
    }
  }
  return fonts;
}

// Loads the faces and shapes some text in each font, as measuring a label
// does, so that the caches the labels use are filled.
GObjectPtr<PangoFontMap> MakeFontMap() {
  GObjectPtr<PangoFontMap> map(pango_cairo_font_map_new());
  GObjectPtr<PangoContext> context(pango_font_map_create_context(map.get()));
  pango_cairo_context_set_resolution(context.get(), 96.0);
  for (const LabelFont& font : StoredLabelFonts()) {
    PangoFontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.family.c_str());
    pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description.get(),
                                             (font.pixelHeight > 0 ? font.pixelHeight : 13) * PANGO_SCALE);
    GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), description.get());
    static constexpr std::string_view kSample = " 0123456789.: Kalvenor";
    pango_layout_set_text(layout.get(), kSample.data(), static_cast<int>(kSample.size()));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  }
  return map;
}

// Never destroyed: a process that ends early (no display) may end while
// the worker still runs.
std::future<PangoFontMap*>* pending = nullptr;
bool handedOver = false;
PangoFontMap* handed = nullptr;

}  // namespace

void StartFontPreparation() {
  if (pending) return;
  std::promise<PangoFontMap*> promise;
  auto* future = new std::future<PangoFontMap*>(promise.get_future());
  try {
    std::thread([promise = std::move(promise)]() mutable {
      // Only a head start: whatever fails here fails again, and is
      // reported, where the labels are measured on the main thread.
      PangoFontMap* map = nullptr;
      try {
        map = MakeFontMap().release();
      } catch (...) {
        map = nullptr;
      }
      promise.set_value(map);
    }).detach();
  } catch (const std::system_error&) {
    delete future;  // no second thread: the main thread does it all in turn
    return;
  }
  pending = future;
}

void FinishFontPreparation() {
  if (pending && !handedOver) pending->wait();
}

PangoFontMap* PreparedFontMap() {
  if (!handedOver && pending) {
    handedOver = true;
    handed = pending->get();
    if (handed) pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(handed));
  }
  return handed;
}
