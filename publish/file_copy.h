#pragma once
// One file copied between two open folders, on disk before it returns.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "publish/source_folder.h"

namespace publish {

struct FileOwner {
  uid_t uid;
  gid_t gid;
};

// Copies the source's file `name` to a new file targetDir/name (which must
// not exist yet) with mode 0644, owned by `owner` when given, and syncs it.
// Links are not followed on either side; at most `limit` bytes are copied.
// targetPath is for messages.
void CopyFile(const SourceFolder& source, int targetDir, const std::string& name, const std::string& targetPath,
              const std::optional<FileOwner>& owner, std::uint64_t limit);

}  // namespace publish
