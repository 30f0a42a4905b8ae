#pragma once
// The folder a publish copies from, opened once and read only through its
// descriptor, with the rights of the user the slides will belong to. Its
// files are opened without following a link and without waiting, and only
// a plain file of bounded size is ever read.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "publish/reading_rights.h"
#include "runtime/unique_fd.h"

namespace publish {

// No file the show reads is larger: its decoder's largest memory budget.
inline constexpr std::uint64_t kLargestSourceFile = std::uint64_t{1} << 30;

class SourceFolder {
 public:
  // Opens `path` with `rights` (nullopt: the caller's own). A folder that
  // belongs to anyone but root or `owner` is refused: its files would go
  // live under owner's name.
  SourceFolder(const std::string& path, const std::optional<ReadingRights>& rights, uid_t owner);

  int Fd() const { return fd_.Get(); }
  // The folder as the user named it, for messages.
  const std::string& Name() const { return name_; }
  std::string PathOf(const std::string& file) const { return name_ + "/" + file; }

  // Opens a file of the folder for reading: a link, a pipe, a device or a
  // file over `limit` bytes is refused, and a file the rights do not read.
  UniqueFd OpenFile(const std::string& file, std::uint64_t limit) const;

 private:
  std::string name_;
  std::optional<ReadingRights> rights_;
  UniqueFd fd_;
};

}  // namespace publish
