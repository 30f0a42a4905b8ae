#pragma once
// What the data folder is now: a link to a published release, a plain
// folder, or missing.

#include <string>

struct LiveRelease {
  enum class Kind { Link, Folder, Missing, Other };
  Kind kind = Kind::Missing;
  std::string path;    // the data folder, without its trailing slash
  std::string target;  // a link's target as written in it
  std::string name;    // the release: the target's last part
  bool targetExists = false;
};

const char* KindName(LiveRelease::Kind kind);

// Reads the entry itself, never through it. Throws std::runtime_error when
// it cannot be read (other than missing).
LiveRelease ReadLiveRelease(const std::string& path);
