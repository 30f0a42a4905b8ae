// Any bytes as a PNG picture, from memory and as a file.

#include "picture_loads.h"
#include "toolkit/imaging/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::CheckPictureLoads(data, size, imaging::DecodePng, "picture.png");
  return 0;
}
