#pragma once
// Restarting the show's user unit, so that a new time.cfg takes effect:
// systemctl run directly (no shell), as the show's own user or, from root,
// on that user's service manager.

#include <string>
#include <vector>

namespace publish {

inline constexpr const char* kSystemctl = "/usr/bin/systemctl";

// The command for the caller: its own user manager, or, for root, the
// manager of `showUser`.
std::vector<std::string> RestartCommand(bool asRoot, const std::string& showUser);

// Runs the command and waits; a failure to start it or an exit status
// other than 0 throws.
void RunCommand(const std::vector<std::string>& argv);

}  // namespace publish
