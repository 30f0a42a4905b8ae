#include "toolkit/icon.h"

#include <gtk/gtk.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/exceptions.h"

// The images are decoded here rather than by the picture library's loader
// modules: finding and loading those costs the start-up more than decoding
// the few small images of an icon.

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr int kLargestSide = 1024;

std::uint32_t ReadLe(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

[[noreturn]] void Unreadable(const std::string& reason) { throw Exception("Unreadable icon image: " + reason); }

GObjectPtr<GdkPixbuf> NewRgba(int width, int height) {
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
  if (!pixbuf) Unreadable("out of memory");
  return pixbuf;
}

// A PNG image: any colour type, as 8-bit RGBA with straight alpha.
GObjectPtr<GdkPixbuf> DecodePngImage(std::span<const unsigned char> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) Unreadable(image.message);
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  if (width > kLargestSide || height > kLargestSide) {
    png_image_free(&image);
    Unreadable("larger than an icon");
  }
  image.format = PNG_FORMAT_RGBA;
  GObjectPtr<GdkPixbuf> pixbuf = NewRgba(width, height);
  if (!png_image_finish_read(&image, nullptr, gdk_pixbuf_get_pixels(pixbuf.get()),
                             gdk_pixbuf_get_rowstride(pixbuf.get()), nullptr)) {
    Unreadable(image.message);
  }
  return pixbuf;
}

// A bitmap image: an info header, the colour rows from the bottom up, then
// as many rows of a 1-bit mask (set: transparent), every row padded to 4
// bytes. 32-bit colour carries its own alpha; 24-bit takes it from the mask.
GObjectPtr<GdkPixbuf> DecodeBitmapImage(std::span<const unsigned char> bytes) {
  if (bytes.size() < kInfoHeaderSize || ReadLe(bytes, 0, 4) < kInfoHeaderSize) Unreadable("no bitmap header");
  const int width = static_cast<std::int32_t>(ReadLe(bytes, 4, 4));
  const int height = static_cast<std::int32_t>(ReadLe(bytes, 8, 4)) / 2;  // colour rows and mask rows
  const unsigned bits = ReadLe(bytes, 14, 2);
  const unsigned compression = ReadLe(bytes, 16, 4);
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) Unreadable("bad size");
  if ((bits != 32 && bits != 24) || compression != 0) {
    Unreadable(std::to_string(bits) + "-bit or compressed colour is not supported");
  }
  const std::size_t bytesPerPixel = bits / 8;
  const std::size_t colourRow = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
  const std::size_t maskRow = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t colourAt = ReadLe(bytes, 0, 4);
  const std::size_t maskAt = colourAt + colourRow * static_cast<std::size_t>(height);
  if (maskAt + maskRow * static_cast<std::size_t>(height) > bytes.size()) Unreadable("the bitmap ends early");

  GObjectPtr<GdkPixbuf> pixbuf = NewRgba(width, height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  for (int y = 0; y < height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    const unsigned char* colour = bytes.data() + colourAt + stored * colourRow;
    const unsigned char* mask = bytes.data() + maskAt + stored * maskRow;
    guchar* out = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, colour += bytesPerPixel, out += 4) {
      const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
      out[0] = colour[2];
      out[1] = colour[1];
      out[2] = colour[0];
      out[3] = bits == 32 ? colour[3] : (masked ? 0 : 0xFF);
    }
  }
  return pixbuf;
}

GObjectPtr<GdkPixbuf> DecodeImage(std::span<const unsigned char> data) {
  static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return DecodePngImage(data);
  }
  return DecodeBitmapImage(data);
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
    const std::size_t offset = ReadLe(ico, at + 12, 4);
    if (offset > ico.size() || size > ico.size() - offset) throw Exception("Icon image outside its file");
    images.push_back(DecodeImage(ico.subspan(offset, size)));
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
