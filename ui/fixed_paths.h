#pragma once
// The only files the program reads. They are fixed: nothing moves them.

#include <string>

inline constexpr const char* kVersionFile = "/etc/orvela_version";
inline constexpr const char* kDataDirectory = "/opt/marvio/";
inline constexpr const char* kIntervalFile = "/opt/marvio/time.cfg";

// What the show says when the OS marker file is absent, before it ends.
inline constexpr const char* kRefusalMessage = "Необходима ОС Orvela Linux!";

// "/opt/marvio/<n>.jpg", n in decimal without sign or leading zeros. The
// slide checker names the same slide in another folder (ending with "/").
inline std::string SlidePath(unsigned number, const std::string& directory = kDataDirectory) {
  return directory + std::to_string(number) + ".jpg";
}
