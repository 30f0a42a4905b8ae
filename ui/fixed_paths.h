#pragma once
// The only files the program reads. They are fixed: nothing moves them.

#include <string>

inline constexpr const char* kVersionFile = "/etc/orvela_version";
inline constexpr const char* kDataDirectory = "/opt/marvio/";
inline constexpr const char* kIntervalFile = "/opt/marvio/time.cfg";

// "/opt/marvio/<n>.jpg", n in decimal without sign or leading zeros.
inline std::string SlidePath(unsigned number) {
  return kDataDirectory + std::to_string(number) + ".jpg";
}
