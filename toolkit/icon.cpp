#include "toolkit/icon.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exceptions.h"

// The picture library's icon loader gives only the one image it finds best,
// and skips PNG-compressed ones; so each image is handed to it on its own:
// a PNG as it is, a bitmap as the one entry of an icon file of its own.

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryOffsetField = 12;

std::uint32_t ReadLe(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

GObjectPtr<GdkPixbuf> Load(const char* type, std::span<const unsigned char> bytes) {
  GError* error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, &error));
  // A failed write closes the loader itself.
  const bool loaded = loader && gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) &&
                      gdk_pixbuf_loader_close(loader.get(), &error);
  const GErrorPtr failure(error);
  GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (pixbuf == nullptr) {
    throw Exception("Unreadable icon image: " + std::string(failure ? failure->message : "no picture"));
  }
  return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));  // outlives the loader
}

// A bitmap image as the one image of an icon file: the header, its own
// directory entry pointing just past itself, then its data.
std::vector<unsigned char> SingleImageIcon(std::span<const unsigned char> entry, std::span<const unsigned char> data) {
  std::vector<unsigned char> single = {0, 0, 1, 0, 1, 0};
  single.insert(single.end(), entry.begin(), entry.end());
  const std::uint32_t offset = kHeaderSize + kEntrySize;
  for (std::size_t i = 0; i < 4; ++i) {
    single[kHeaderSize + kEntryOffsetField + i] = static_cast<unsigned char>(offset >> (8 * i));
  }
  single.insert(single.end(), data.begin(), data.end());
  return single;
}

GObjectPtr<GdkPixbuf> DecodeImage(std::span<const unsigned char> entry, std::span<const unsigned char> data) {
  static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const bool png = data.size() >= sizeof kPngSignature &&
                   std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
  return png ? Load("png", data) : Load("ico", SingleImageIcon(entry, data));
}

}  // namespace

std::vector<GObjectPtr<GdkPixbuf>> DecodeIcon(std::span<const unsigned char> ico) {
  if (ico.size() < kHeaderSize || ReadLe(ico, 0, 2) != 0 || ReadLe(ico, 2, 2) != 1) {
    throw Exception("Not an icon file");
  }
  const std::size_t count = ReadLe(ico, 4, 2);
  if (count == 0 || ico.size() < kHeaderSize + count * kEntrySize) throw Exception("Not an icon file");
  std::vector<GObjectPtr<GdkPixbuf>> images;
  for (std::size_t entry = 0; entry < count; ++entry) {
    const std::size_t at = kHeaderSize + entry * kEntrySize;
    const std::size_t size = ReadLe(ico, at + 8, 4);
    const std::size_t offset = ReadLe(ico, at + kEntryOffsetField, 4);
    if (offset > ico.size() || size > ico.size() - offset) throw Exception("Icon image outside its file");
    images.push_back(DecodeImage(ico.subspan(at, kEntrySize), ico.subspan(offset, size)));
  }
  return images;
}

void SetWindowIcons(GtkWindow* window, std::span<const unsigned char> ico) {
  const std::vector<GObjectPtr<GdkPixbuf>> images = DecodeIcon(ico);
  GList* list = nullptr;
  for (const auto& image : images) list = g_list_append(list, image.get());
  // Both take their own references.
  if (window) {
    gtk_window_set_icon_list(window, list);
  } else {
    gtk_window_set_default_icon_list(list);
  }
  g_list_free(list);
}
