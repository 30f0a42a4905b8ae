/*
 * Lists a folder by opening "." under the given descriptor, which gives a separate read position.
 * Names come in the order readdir gives them, so a caller that needs an order must sort.
 */
#include "publish/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "publish/publish_error.h"

namespace publish {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::vector<std::string> FolderEntries(int dirFd, const std::string& shownPath) {
  const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) ThrowSystemError("cannot list " + shownPath, errno);
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(listFd));
  if (!dir) {
    // Saved because close may overwrite errno. On success the stream owns listFd and closedir
    // closes it.
    const int error = errno;
    close(listFd);
    ThrowSystemError("cannot list " + shownPath, error);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    // readdir returns null at the end and on failure alike; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
  }
  if (errno != 0) ThrowSystemError("cannot list " + shownPath, errno);
  return names;
}

}  // namespace publish
