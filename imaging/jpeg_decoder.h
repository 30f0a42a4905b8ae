#pragma once
// JPEG decoding at full size and full quality, reduced to the draw size row
// by row as the decoder gives the rows out, so a baseline picture needs
// memory for the draw size, not for the picture.
//
// Raises EInvalidGraphic("Wrong image format") when the data does not begin
// with the start-of-image marker, EJPEG("JPEG error") for data the decoder
// cannot use (broken markers, no picture, arithmetic coding, samples other
// than 8 bits, a side above 65500, a picture that would need more memory than
// the decode budget allows), and EFOpenError when the file cannot be
// read. A premature end is no error: the decoder fills the rest. No bytes at
// all give an empty picture.

#include <span>

#include "imaging/decoded_picture.h"
#include "imaging/input_file.h"

namespace imaging {

// `reusable`: storage for the rendering, see AllocateBitmap; `stream`: where
// its rows go instead, see StreamFunction.
DecodedPicture DecodeJpeg(InputFile& file, const DrawSizeFunction& drawSize, Bitmap&& reusable = Bitmap{},
                          const StreamFunction& stream = {});
DecodedPicture DecodeJpeg(std::span<const unsigned char> data, const DrawSizeFunction& drawSize,
                          Bitmap&& reusable = Bitmap{}, const StreamFunction& stream = {});

}  // namespace imaging
