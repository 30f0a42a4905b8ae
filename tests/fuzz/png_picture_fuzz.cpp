// Any bytes as a PNG picture, from memory and as a file.

#include "imaging/png_decoder.h"
#include "picture_loads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A lambda: the decoder's own signature has a further, defaulted parameter.
  auto decode = [](std::span<const unsigned char> bytes, const imaging::DrawSizeFunction& drawSize) {
    return imaging::DecodePng(bytes, drawSize);
  };
  fuzz::CheckPictureLoads(data, size, decode, "picture.png");
  return 0;
}
