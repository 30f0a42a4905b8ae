#pragma once
// The order in which releases went live, oldest first, in a file of the
// releases folder: a rollback goes back along it and a prune keeps its
// newest entries, so neither depends on the names' order (a clock that
// went back, a release that was rolled away from).

#include <optional>
#include <string>
#include <vector>

#include "publish/file_copy.h"

namespace publish {

inline constexpr const char* kHistoryFile = ".history";

// The release names the file lists, in order, each once (its last place);
// empty when there is no such file or it is not a plain file.
std::vector<std::string> ReadHistory(int releasesFd, const std::string& releasesPath);

// Replaces the file in one step (written, synced, renamed in), owned by
// `owner` when given.
void WriteHistory(int releasesFd, const std::string& releasesPath, const std::vector<std::string>& names,
                  const std::optional<FileOwner>& owner);

}  // namespace publish
