#pragma once
// One picture loaded the two ways the program loads pictures: from memory
// (a picture stored in a description) and from a file through the picture
// object the show uses, one load after another into the same object as
// slides are. Both ways must agree on the outcome and on every pixel, and
// fail only with the program's own errors; anything else (a sanitizer
// report, std::bad_alloc, a broken property) is a finding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imaging/decoded_picture.h"

namespace fuzz {

using MemoryDecoder = imaging::DecodedPicture (*)(std::span<const unsigned char>, const imaging::DrawSizeFunction&);

// `fileName` gives the kind by its ending ("slide.jpg", "picture.png").
void CheckPictureLoads(const std::uint8_t* data, std::size_t size, MemoryDecoder decode, const std::string& fileName);

}  // namespace fuzz
