#include "status/session_environment.h"

#include <stdexcept>

std::optional<std::string> SessionEnvironment::Get(std::string_view name) const {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

SessionEnvironment ParseSessionEnvironment(std::string_view output) {
  SessionEnvironment environment;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      throw std::runtime_error("systemctl show-environment: not a variable: \"" + std::string(line.substr(0, 200)) +
                               "\"");
    }
    // A value with characters a shell would take apart comes quoted as
    // $'...'; the display's names never need it, and are read as they are.
    environment.variables[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  return environment;
}

std::vector<std::string> SessionEnvironmentCommand() { return {"systemctl", "--user", "show-environment"}; }
