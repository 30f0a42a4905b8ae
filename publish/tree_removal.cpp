/*
 * Removes a tree depth first with an explicit stack of open folders in place of recursion.
 * Entering a folder unlinks what is not a folder at once and queues its subfolders; the loop in
 * RemoveTree then goes down into one queued subfolder at a time, and removes a folder through its
 * parent's descriptor once its queue is empty.
 */
#include "publish/tree_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "publish/folder_entries.h"
#include "publish/publish_error.h"
#include "runtime/unique_fd.h"

namespace publish {
namespace {

// One open folder on the way down, with the subfolders still to empty.
struct Level {
  UniqueFd fd;
  std::string name;
  std::string path;
  std::vector<std::string> subfolders;
};

// Opens a folder, unlinks everything in it but its subfolders and lists
// those.
Level Enter(int parentFd, const std::string& name, const std::string& path) {
  // O_NOFOLLOW makes this fail if the name has become a link since it was looked at.
  Level level{
      UniqueFd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)), name, path, {}};
  if (!level.fd.Valid()) ThrowSystemError("cannot open " + path, errno);
  for (const std::string& entry : FolderEntries(level.fd.Get(), path)) {
    struct stat info {};
    if (fstatat(level.fd.Get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry gone since the listing needs no removal, so it is no error.
      if (errno == ENOENT) continue;
      ThrowSystemError("cannot look at " + path + "/" + entry, errno);
    }
    if (S_ISDIR(info.st_mode)) {
      level.subfolders.push_back(entry);
    } else if (unlinkat(level.fd.Get(), entry.c_str(), 0) != 0 && errno != ENOENT) {
      ThrowSystemError("cannot remove " + path + "/" + entry, errno);
    }
  }
  return level;
}

}  // namespace

bool RemoveTree(int dirFd, const std::string& name, const std::string& shownPath, std::size_t maxDepth) {
  struct stat info {};
  if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    ThrowSystemError("cannot look at " + shownPath, errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) ThrowSystemError("cannot remove " + shownPath, errno);
    return true;
  }
  std::vector<Level> way;
  way.push_back(Enter(dirFd, name, shownPath));
  while (!way.empty()) {
    Level& here = way.back();
    if (!here.subfolders.empty()) {
      // With maxDepth 2 the top folder and a child are entered, but a folder inside that child
      // ends the work here; files already unlinked stay removed.
      if (way.size() >= maxDepth) return false;
      const std::string next = std::move(here.subfolders.back());
      here.subfolders.pop_back();
      // The push may move the vector's storage, so `here` must not be used after it.
      way.push_back(Enter(here.fd.Get(), next, here.path + "/" + next));
      continue;
    }
    // The first level has no parent on the stack; its name is looked up in dirFd.
    const int parentFd = way.size() > 1 ? way[way.size() - 2].fd.Get() : dirFd;
    if (unlinkat(parentFd, here.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      ThrowSystemError("cannot remove " + here.path, errno);
    }
    way.pop_back();
  }
  return true;
}

}  // namespace publish
