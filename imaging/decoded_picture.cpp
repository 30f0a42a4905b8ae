#include "imaging/decoded_picture.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace imaging {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

// A screen-sized bitmap spans thousands of pages, and on a virtual machine
// each first touch of a page is costly: filling a 1920 x 1080 bitmap took
// longer than decoding the slide. Asking for huge pages turns most of that
// into a few faults: vitrana-check over six 1920 x 1080 slides used 0.083 s
// of processor time with the advice and 0.120 s without (medians of 15
// alternating runs, every pair faster with it). Only the huge pages that
// lie wholly inside the pixels are asked for: one that reached past their
// end would be resident in full, up to 2 MB that hold no pixel. Only
// advice: where the system declines, ordinary pages serve.
void PreferHugePages(std::vector<std::uint32_t>& pixels, std::size_t count) {
  const std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes < 2 * kHugePage) return;
  pixels.reserve(count);
  const auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  const std::uintptr_t first = start & ~(kPage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

Bitmap AllocateBitmap(Size size, Bitmap&& reusable) {
  Bitmap bitmap;
  if (size.width <= 0 || size.height <= 0) return bitmap;
  const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  // The pixel count too: a bitmap whose pixels were moved away keeps its sides.
  if (reusable.width == size.width && reusable.height == size.height && reusable.pixels.size() == count) {
    return std::move(reusable);
  }
  reusable = Bitmap{};
  PreferHugePages(bitmap.pixels, count);
  bitmap.width = size.width;
  bitmap.height = size.height;
  bitmap.pixels.resize(count);
  return bitmap;
}

RenderingRows::RenderingRows(DecodedPicture& picture, Size drawn, bool opaque, const StreamFunction& stream,
                             Bitmap&& reusable)
    : bitmapRows_(picture.bitmap), target_(&bitmapRows_) {
  const bool pixels = drawn.width > 0 && drawn.height > 0;
  if (pixels && stream) {
    if (RowTarget* streamed = stream(drawn, opaque)) {
      target_ = streamed;
      return;
    }
  }
  picture.bitmap = AllocateBitmap(drawn, std::move(reusable));
}

}  // namespace imaging
