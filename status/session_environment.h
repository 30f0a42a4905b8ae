#pragma once
// The user service manager's environment ("systemctl --user show-environment"):
// where the session hands its display over before it starts the show, so
// the display the show runs on is found the way its unit finds it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SessionEnvironment {
  std::map<std::string, std::string, std::less<>> variables;

  // A variable that is set and not empty.
  std::optional<std::string> Get(std::string_view name) const;
};

// "NAME=value" lines; a line without "=" is not the manager's and throws
// std::runtime_error.
SessionEnvironment ParseSessionEnvironment(std::string_view showEnvironmentOutput);

// The command that reads it, fixed words only.
std::vector<std::string> SessionEnvironmentCommand();
