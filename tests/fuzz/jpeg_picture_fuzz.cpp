// Any bytes as a JPEG picture, from memory and as a slide file.

#include "imaging/jpeg_decoder.h"
#include "picture_loads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckPictureLoads(
      data, size,
      [](std::span<const unsigned char> bytes, const imaging::DrawSizeFunction& drawSize) {
        return imaging::DecodeJpeg(bytes, drawSize);
      },
      "slide.jpg");
  return 0;
}
