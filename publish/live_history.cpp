/*
 * Reads and replaces a text file of release names, one a line. Reading forgives: a missing file, a
 * link or a line that is no release name just contributes nothing. Writing is strict: any failed
 * step throws, and until the rename the old file stays as it was. The caller must keep two writers
 * apart, since both would use the same temporary name.
 */
#include "publish/live_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "publish/publish_error.h"
#include "publish/release_name.h"
#include "runtime/unique_fd.h"

namespace publish {
namespace {

constexpr const char* kNewHistoryFile = ".history.new";
// Far more than any keep count; the rest of a larger file is not read.
constexpr std::size_t kLargestHistory = 1 << 20;

}  // namespace

std::vector<std::string> ReadHistory(int releasesFd, const std::string& releasesPath) {
  const std::string path = releasesPath + "/" + kHistoryFile;
  // O_NONBLOCK keeps a pipe under this name from stalling the open; the S_ISREG check below then
  // turns it away.
  const UniqueFd fd(openat(releasesFd, kHistoryFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ENOENT || errno == ELOOP) return {};
    ThrowSystemError("cannot read " + path, errno);
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) ThrowSystemError("cannot read " + path, errno);
  if (!S_ISREG(info.st_mode)) return {};
  std::string text(kLargestHistory, '\0');
  std::size_t size = 0;
  // Stops at the end of the file or at the bound; a name cut short at the bound fails
  // IsReleaseName and is dropped.
  while (size < text.size()) {
    const ssize_t got = read(fd.Get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSystemError("cannot read " + path, errno);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  text.resize(size);
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!IsReleaseName(line)) continue;
    // The earlier mention goes before the name is appended, so the lines A, B, A give B, A.
    std::erase(names, line);
    names.push_back(line);
  }
  return names;
}

void WriteHistory(int releasesFd, const std::string& releasesPath, const std::vector<std::string>& names,
                  const std::optional<FileOwner>& owner) {
  const std::string path = releasesPath + "/" + kNewHistoryFile;
  // An interrupted run may have left this file, and O_EXCL below would then fail.
  if (unlinkat(releasesFd, kNewHistoryFile, 0) != 0 && errno != ENOENT)
    ThrowSystemError("cannot remove " + path, errno);
  UniqueFd fd(openat(releasesFd, kNewHistoryFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.Valid()) ThrowSystemError("cannot create " + path, errno);
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd.Get(), text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) ThrowSystemError("cannot write " + path, errno);
    done += static_cast<std::size_t>(written);
  }
  if (fchmod(fd.Get(), 0644) != 0) ThrowSystemError("cannot set the rights of " + path, errno);
  if (owner && fchown(fd.Get(), owner->uid, owner->gid) != 0) ThrowSystemError("cannot give away " + path, errno);
  // The content must be on disk before the rename, or a crash could leave the final name on an
  // empty file.
  if (fsync(fd.Get()) != 0 || fd.Close() != 0) ThrowSystemError("cannot write " + path + " to disk", errno);
  if (renameat(releasesFd, kNewHistoryFile, releasesFd, kHistoryFile) != 0) {
    ThrowSystemError("cannot rename " + path + " to " + kHistoryFile, errno);
  }
  // The rename itself lasts through a crash only once the folder is synced.
  if (fsync(releasesFd) != 0) ThrowSystemError("cannot write " + releasesPath + " to disk", errno);
}

}  // namespace publish
