/*
 * Moves one file's bytes through a fixed buffer into a file that this call itself creates, then
 * sets mode and owner, syncs and closes. Each failure leaves as an exception, and a part-written
 * target stays behind for the caller to remove. The target folder's own entry is not synced here:
 * that is the caller's step, once for all its files.
 */
#include "publish/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "publish/publish_error.h"
#include "runtime/unique_fd.h"

namespace publish {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// write may take fewer bytes than it was given, so the rest is offered again until nothing is
// left; a size of 0 writes nothing.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("cannot write " + path, errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void CopyFile(const SourceFolder& source, int targetDir, const std::string& name, const std::string& targetPath,
              const std::optional<FileOwner>& owner, std::uint64_t limit) {
  const std::string sourcePath = source.PathOf(name);
  const UniqueFd from = source.OpenFile(name, limit);
  UniqueFd target(openat(targetDir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!target.Valid()) ThrowSystemError("cannot create " + targetPath, errno);
  std::vector<char> buffer(kChunk);
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t got = read(from.Get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("cannot read " + sourcePath, errno);
    }
    if (got == 0) break;
    // Counted before the write, so the target never holds more than the limit: with a limit of
    // 100000, a first read of 65536 is written, and a second full one makes 131072 and throws.
    copied += static_cast<std::uint64_t>(got);
    // A file that grows while it is copied is held to the same bound.
    if (copied > limit) throw PublishError(sourcePath + " grew past " + std::to_string(limit) + " bytes while copied");
    WriteAll(target.Get(), buffer.data(), static_cast<std::size_t>(got), targetPath);
  }
  // The umask may have taken rights away: the show's user must read it.
  if (fchmod(target.Get(), 0644) != 0) ThrowSystemError("cannot set the rights of " + targetPath, errno);
  if (owner && fchown(target.Get(), owner->uid, owner->gid) != 0) {
    ThrowSystemError("cannot give " + targetPath + " to the data folder's owner", errno);
  }
  if (fsync(target.Get()) != 0) ThrowSystemError("cannot write " + targetPath + " to disk", errno);
  if (target.Close() != 0) ThrowSystemError("cannot write " + targetPath, errno);
}

}  // namespace publish
