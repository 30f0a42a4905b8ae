#include "imaging/strip_target.h"

#include <algorithm>
#include <cstddef>

namespace imaging {

StripTarget::StripTarget(Size extent, int stripRows)
    : extent_(extent),
      stripRows_(std::max(1, std::min(stripRows, extent.height))),
      strip_(static_cast<std::size_t>(std::max(extent.width, 0)) * static_cast<std::size_t>(stripRows_)),
      room_(strip_.data()) {}

std::uint8_t* StripTarget::Row(int y) {
  const std::size_t offset = static_cast<std::size_t>(y - stripStart_) * static_cast<std::size_t>(extent_.width);
  return reinterpret_cast<std::uint8_t*>(room_ + offset);
}

void StripTarget::PlaceStripsAt(std::uint32_t* room) {
  room_ = room;
  if (!strip_.empty()) std::vector<std::uint32_t>().swap(strip_);
}

// Rows finish in order, so the strip is full when its last row is, or when
// the rendering's last row is.
void StripTarget::Finished(int y) noexcept {
  if (y != stripStart_ + stripRows_ - 1 && y != extent_.height - 1) return;
  Send(stripStart_, y - stripStart_ + 1, room_);
  sentRows_ = y + 1;
  stripStart_ = y + 1;
}

}  // namespace imaging
