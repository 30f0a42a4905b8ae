#pragma once
// One file copied between two open folders, on disk before it returns.

#include <sys/types.h>

#include <optional>
#include <string>

namespace publish {

struct FileOwner {
  uid_t uid;
  gid_t gid;
};

// Copies sourceDir/name to a new file targetDir/name (which must not
// exist yet) with mode 0644, owned by `owner` when given, and syncs it.
// Links are not followed on either side. The paths are for messages.
void CopyFile(int sourceDir, int targetDir, const std::string& name, const std::string& sourcePath,
              const std::string& targetPath, const std::optional<FileOwner>& owner);

}  // namespace publish
