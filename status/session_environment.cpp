#include "status/session_environment.h"

#include <stdexcept>

#include "status/text_lines.h"

std::optional<std::string> SessionEnvironment::Get(std::string_view name) const {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

SessionEnvironment ParseSessionEnvironment(std::string_view output) {
  SessionEnvironment environment;
  ForEachLine(output, [&](std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      throw std::runtime_error("systemctl show-environment: not a variable: \"" + std::string(line.substr(0, 200)) +
                               "\"");
    }
    // A value with characters a shell would take apart comes quoted as
    // $'...'; the display's names never need it, and are read as they are.
    environment.variables[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  });
  return environment;
}

std::vector<std::string> SessionEnvironmentCommand() { return {"systemctl", "--user", "show-environment"}; }
