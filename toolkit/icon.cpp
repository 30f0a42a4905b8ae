#include "toolkit/icon.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/exceptions.h"

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

std::uint32_t ReadLe(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

GObjectPtr<GdkPixbuf> DecodeImage(std::span<const unsigned char> bytes) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  if (gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) &&
      gdk_pixbuf_loader_close(loader.get(), &error)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
      return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));
    }
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
  GErrorPtr owned(error);
  throw Exception(std::string("Unreadable icon image: ") + (owned ? owned->message : "no picture"));
}

// The loader reads one image of an icon file; each image is handed to it
// alone: a PNG image as it stands, any other as a one-image icon file.
std::vector<unsigned char> SingleImage(std::span<const unsigned char> ico, std::size_t entry,
                                       std::span<const unsigned char> data) {
  static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return {data.begin(), data.end()};
  }
  std::vector<unsigned char> single(ico.begin(), ico.begin() + kHeaderSize);
  single[4] = 1;
  single[5] = 0;
  const std::size_t at = kHeaderSize + entry * kEntrySize;
  single.insert(single.end(), ico.begin() + static_cast<std::ptrdiff_t>(at),
                ico.begin() + static_cast<std::ptrdiff_t>(at + kEntrySize - 4));
  const std::uint32_t offset = kHeaderSize + kEntrySize;
  for (int i = 0; i < 4; ++i) single.push_back(static_cast<unsigned char>(offset >> (8 * i)));
  single.insert(single.end(), data.begin(), data.end());
  return single;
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
    images.push_back(DecodeImage(SingleImage(ico, entry, ico.subspan(offset, size))));
  }
  return images;
}
