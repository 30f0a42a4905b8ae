#pragma once
// The user unit that runs the show: the publisher restarts it, the status
// tool asks the service manager about it, the package installs it.

inline constexpr const char* kShowUnit = "vitrana.service";
