#pragma once

#include <string>

// Whether a path passes whole to a C call. A name with a zero byte inside
// cannot exist, and the call would use only the part before it.
inline bool FitsCString(const std::string& path) { return path.find('\0') == std::string::npos; }
