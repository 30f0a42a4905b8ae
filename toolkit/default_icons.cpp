#include "toolkit/default_icons.h"

#include <optional>
#include <utility>

#include "toolkit/icon.h"

namespace {

std::optional<std::span<const unsigned char>>& Kept() {
  static std::optional<std::span<const unsigned char>> kept;
  return kept;
}

}  // namespace

void KeepDefaultIcons(std::span<const unsigned char> ico) { Kept() = ico; }

void SettleDefaultIcons() {
  const std::optional<std::span<const unsigned char>> ico = std::exchange(Kept(), std::nullopt);
  if (ico) SetWindowIcons(nullptr, *ico);
}
