#pragma once
// PNG decoding of any colour type and depth to premultiplied ARGB, resampled
// to the draw size. Used for the small pictures stored in descriptions, so the
// whole picture is decoded at once.
//
// Raises EInvalidGraphic("Wrong image format") when the data is not PNG and
// EInvalidGraphic("PNG error: ...") with the library's reason when it cannot
// be decoded, "PNG error: too large to decode" when its pixels would take more
// than the decode budget. No bytes at all give an empty picture.

#include <span>

#include "imaging/decoded_picture.h"

namespace imaging {

// `stream`: where the rendering's rows go instead of its bitmap.
DecodedPicture DecodePng(std::span<const unsigned char> data, const DrawSizeFunction& drawSize,
                         const StreamFunction& stream = {});

}  // namespace imaging
