#pragma once
// Whether the screen is lit, as an X server says it: the display's power
// state (DPMS) and its screen saver.

#include <cstdint>
#include <optional>
#include <string>

enum class PowerState { On, Standby, Suspend, Off, Unknown };
enum class SaverState { Active, Inactive, Disabled, Unknown };

const char* PowerName(PowerState state);  // "on", "standby", "suspend", "off", "unknown"
const char* SaverName(SaverState state);  // "active", "inactive", "disabled", "unknown"

// The power level DPMSInfo returns (DPMSModeOn 0, Standby 1, Suspend 2,
// Off 3). A server without the extension, or a level it does not define,
// says nothing.
PowerState PowerFromDpms(bool extensionPresent, std::uint16_t level);

// The state XScreenSaverQueryInfo returns (ScreenSaverOff 0, On 1,
// Disabled 3).
SaverState SaverFromInfo(bool extensionPresent, int state);

struct ScreenLight {
  PowerState power = PowerState::Unknown;
  std::optional<bool> dpmsEnabled;  // the server powers the screen down by itself
  SaverState saver = SaverState::Unknown;

  // Lit: powered on and no screen saver over the show; none when either is
  // unknown (a dark saver cannot be told from a lit one otherwise).
  std::optional<bool> Lit() const;
};
