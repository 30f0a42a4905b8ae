#pragma once
// The three ways vitrana-status tells a screen's state: lines for people,
// one JSON document, and Prometheus text-format metrics.

#include <iosfwd>
#include <string>

#include "status/screen_state.h"

void WriteText(std::ostream& out, const ScreenState& state);
void WriteJson(std::ostream& out, const ScreenState& state);
std::string FormatMetrics(const ScreenState& state);

// "2026-12-16T14:57:06Z"
std::string UtcTime(std::int64_t seconds);
