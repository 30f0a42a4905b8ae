// The screen's light as an X server's extensions report it. Xvfb has no
// DPMS extension, so the power levels DPMSInfo returns are read here.
#include "status/screen_light.h"

#include <gtest/gtest.h>

#include "status/session_environment.h"

namespace {

// Without the extension the level means nothing: a 0 that would read as On must give Unknown. A
// level past 3 is Unknown too.
TEST(ScreenLight, PowerLevelsOfTheExtension) {
  const struct {
    bool present;
    std::uint16_t level;
    PowerState want;
  } cases[] = {{true, 0, PowerState::On},  {true, 1, PowerState::Standby}, {true, 2, PowerState::Suspend},
               {true, 3, PowerState::Off}, {true, 4, PowerState::Unknown}, {false, 0, PowerState::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(PowerFromDpms(c.present, c.level), c.want) << c.present << " " << c.level;
  EXPECT_STREQ(PowerName(PowerState::Suspend), "suspend");
}

// As with the power levels, a missing extension overrides the number, so a 1 does not count as
// Active there.
TEST(ScreenLight, SaverStatesOfTheExtension) {
  EXPECT_EQ(SaverFromInfo(true, 0), SaverState::Inactive);
  EXPECT_EQ(SaverFromInfo(true, 1), SaverState::Active);
  EXPECT_EQ(SaverFromInfo(true, 3), SaverState::Disabled);
  EXPECT_EQ(SaverFromInfo(true, 2), SaverState::Unknown);  // ScreenSaverCycle: no state of its own
  EXPECT_EQ(SaverFromInfo(false, 1), SaverState::Unknown);
}

// Lit() has three answers. Power known to be other than on, or an active saver, is enough for
// false even when the other value is unknown. True needs power on and a saver that is inactive or
// disabled; what remains is an empty optional.
TEST(ScreenLight, LitOnlyWhenPoweredOnWithoutASaver) {
  using P = PowerState;
  using S = SaverState;
  const struct {
    P power;
    S saver;
    std::optional<bool> lit;
  } cases[] = {{P::On, S::Inactive, true},        {P::On, S::Disabled, true},
               {P::On, S::Active, false},         {P::Off, S::Inactive, false},
               {P::Standby, S::Unknown, false},   {P::Suspend, S::Inactive, false},
               {P::On, S::Unknown, std::nullopt}, {P::Unknown, S::Inactive, std::nullopt},
               {P::Unknown, S::Active, false}};
  for (const auto& c : cases) {
    // dpmsEnabled stays true throughout, so the cases differ only in power and saver.
    const ScreenLight light{.power = c.power, .dpmsEnabled = true, .saver = c.saver};
    EXPECT_EQ(light.Lit(), c.lit) << PowerName(c.power) << " " << SaverName(c.saver);
  }
}

TEST(SessionEnvironment, ReadsTheManagersVariables) {
  const SessionEnvironment environment =
      ParseSessionEnvironment("LANG=C.UTF-8\nDISPLAY=:0\nWAYLAND_DISPLAY=\nXAUTHORITY=/run/user/1000/x=y\n");
  EXPECT_EQ(environment.Get("DISPLAY"), ":0");
  // Only the first "=" separates name from value, so the path keeps its own.
  EXPECT_EQ(environment.Get("XAUTHORITY"), "/run/user/1000/x=y");
  EXPECT_EQ(environment.Get("WAYLAND_DISPLAY"), std::nullopt);  // set but empty: none
  EXPECT_EQ(environment.Get("HOME"), std::nullopt);
  // A line with no "=" makes the whole text an error; it is not skipped.
  EXPECT_THROW(ParseSessionEnvironment("Failed to connect to bus\n"), std::runtime_error);
}

}  // namespace
