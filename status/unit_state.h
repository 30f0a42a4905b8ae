#pragma once
// The show's user unit as its service manager reports it ("systemctl --user
// show" with unix time stamps).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UnitState {
  std::string activeState;                  // active, inactive, failed, activating, ...
  std::string subState;                     // running, dead, auto-restart, ...
  std::optional<std::int64_t> activeSince;  // unix seconds of the last start
  std::uint64_t restarts = 0;
  std::optional<int> mainStatus;  // the last exit status of the show
  std::string statusText;
  std::string invocationId;
};

// The properties asked for, in "systemctl show -p" form.
extern const char* const kUnitProperties;

// Reads "Name=value" lines; throws std::runtime_error on a line that is not
// one, or when ActiveState is missing.
UnitState ParseUnitState(std::string_view showOutput);

// The command that reads them, fixed words only.
std::vector<std::string> UnitStateCommand(const std::string& unit);
