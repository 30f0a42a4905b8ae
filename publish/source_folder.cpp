/*
 * Holds one source folder open and hands out read descriptors for files in it. The constructor
 * opens the folder and checks its owner; OpenFile then resolves names against that descriptor, so
 * replacing the path later does not change which folder is read. Both check the opened descriptor
 * rather than the path.
 */
#include "publish/source_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "publish/publish_error.h"

namespace publish {

SourceFolder::SourceFolder(const std::string& path, const std::optional<ReadingRights>& rights, uid_t owner)
    : name_(path), rights_(rights) {
  while (name_.size() > 1 && name_.back() == '/') name_.pop_back();
  {
    const ActingAs reader(rights_);
    fd_ = UniqueFd(open(name_.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  }
  if (!fd_.Valid()) ThrowSystemError("cannot open the folder " + name_, errno);
  struct stat info {};
  if (fstat(fd_.Get(), &info) != 0) ThrowSystemError("cannot look at " + name_, errno);
  // With owner 1000, a folder of uid 0 or 1000 passes and one of uid 1001 is refused.
  if (info.st_uid != 0 && info.st_uid != owner) {
    throw PublishError("the folder " + name_ + " belongs to uid " + std::to_string(info.st_uid) +
                       ", neither root nor the owner of the slides (uid " + std::to_string(owner) +
                       "): its files are not published under another user's name");
  }
}

UniqueFd SourceFolder::OpenFile(const std::string& file, std::uint64_t limit) const {
  const std::string path = PathOf(file);
  UniqueFd fd;
  {
    const ActingAs reader(rights_);
    // O_NONBLOCK keeps a pipe put under this name from holding up the open until a writer comes;
    // the type check below then refuses it.
    fd = UniqueFd(openat(fd_.Get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (!fd.Valid()) {
    if (errno == ELOOP) throw PublishError(path + " is a symbolic link: publishing copies files, not links");
    ThrowSystemError("cannot read " + path, errno);
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) ThrowSystemError("cannot read " + path, errno);
  if (!S_ISREG(info.st_mode)) throw PublishError(path + " is no longer a plain file");
  // A file of exactly limit bytes still passes.
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    throw PublishError(path + " holds " + std::to_string(info.st_size) + " bytes, more than the " +
                       std::to_string(limit) + " a file of the show may hold");
  }
  return fd;
}

}  // namespace publish
