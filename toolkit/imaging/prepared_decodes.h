#pragma once
// Pictures stored in the program itself, decoded at their own size on a
// second thread while the main thread starts GTK and builds the window: the
// work reads no file and touches nothing the main thread uses, so it need
// not wait its turn. A load of the same bytes then takes the result instead
// of decoding them again, and sees exactly what its own decode would have
// given, a failure included.

#include <optional>
#include <span>
#include <vector>

#include "toolkit/imaging/decoded_picture.h"

namespace imaging {

// Starts decoding each PNG picture; called once, at process start. The
// bytes must stay in place for the life of the process (embedded data).
void PrepareStoredPngs(std::vector<std::span<const unsigned char>> pictures);

// The decode of exactly these bytes at their own size, waiting for it when
// it is not done yet; its failure is raised as the decode raised it. Each
// is handed out once; nothing when these bytes were not prepared.
std::optional<DecodedPicture> TakePreparedPng(std::span<const unsigned char> bytes);

}  // namespace imaging
