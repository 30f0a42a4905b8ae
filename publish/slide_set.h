#pragma once
// What of a source folder goes into a release: the files the show reads
// (the numbered slides "N.jpg" with N from 1 to 65535 written as the show
// writes it, and the interval file time.cfg), and why anything else stays
// behind.

#include <string>
#include <vector>

namespace publish {

struct SkippedEntry {
  std::string name;
  std::string reason;
};

struct SlideSet {
  std::vector<std::string> files;  // sorted: time.cfg, then slides by number
  std::vector<SkippedEntry> skipped;
};

// A name the show reads from its data folder.
bool IsShowFileName(const std::string& name);

// Lists the folder open at sourceFd. A show file that is a symbolic link
// is an error: publishing copies files, and following a link as root could
// copy a file its owner never meant to put on a screen.
SlideSet SelectSlideSet(int sourceFd, const std::string& sourceName);

}  // namespace publish
