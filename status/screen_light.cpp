/*
 * Turns the numbers an X server reports into power and saver states, gives those their names, and
 * joins both into one answer on whether the screen is lit. Numbers without a meaning here become
 * Unknown, and that doubt reaches the answer unless the other state alone shows the screen dark.
 */
#include "status/screen_light.h"

const char* PowerName(PowerState state) {
  switch (state) {
    case PowerState::On:
      return "on";
    case PowerState::Standby:
      return "standby";
    case PowerState::Suspend:
      return "suspend";
    case PowerState::Off:
      return "off";
    case PowerState::Unknown:
      break;
  }
  return "unknown";
}

const char* SaverName(SaverState state) {
  switch (state) {
    case SaverState::Active:
      return "active";
    case SaverState::Inactive:
      return "inactive";
    case SaverState::Disabled:
      return "disabled";
    case SaverState::Unknown:
      break;
  }
  return "unknown";
}

PowerState PowerFromDpms(bool extensionPresent, std::uint16_t level) {
  if (!extensionPresent) return PowerState::Unknown;
  switch (level) {
    case 0:
      return PowerState::On;
    case 1:
      return PowerState::Standby;
    case 2:
      return PowerState::Suspend;
    case 3:
      return PowerState::Off;
    default:
      return PowerState::Unknown;
  }
}

// A state of 2 has no case and gives Unknown.
SaverState SaverFromInfo(bool extensionPresent, int state) {
  if (!extensionPresent) return SaverState::Unknown;
  switch (state) {
    case 0:
      return SaverState::Inactive;
    case 1:
      return SaverState::Active;
    case 3:
      return SaverState::Disabled;
    default:
      return SaverState::Unknown;
  }
}

std::optional<bool> ScreenLight::Lit() const {
  if (power == PowerState::Unknown) {
    // A saver over the screen darkens it whatever the power state.
    if (saver == SaverState::Active) return false;
    return std::nullopt;
  }
  // Darkness is settled before doubt: Off with an unknown saver is false, while On with an unknown
  // saver is none. A Disabled saver counts as lit.
  if (power != PowerState::On || saver == SaverState::Active) return false;
  if (saver == SaverState::Unknown) return std::nullopt;
  return true;
}
