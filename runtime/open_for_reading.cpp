#include "runtime/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/c_path.h"
#include "runtime/retry_interrupted.h"

namespace {

bool IsFileOrDirectory(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode); }

// Whether the path leads to a file or a directory, looked at without
// opening what is there; false with errno set otherwise.
bool LeadsToFileOrDirectory(int folder, const std::string& path) {
  const int probe = RetryInterrupted([&] { return ::openat(folder, path.c_str(), O_PATH | O_CLOEXEC); });
  if (probe < 0) return false;
  struct stat status {};
  const bool known = ::fstat(probe, &status) == 0;
  const int err = errno;
  ::close(probe);
  if (!known) {
    errno = err;
    return false;
  }
  if (IsFileOrDirectory(status)) return true;
  errno = EISDIR;
  return false;
}

}  // namespace

int OpenForReading(const std::string& path) { return OpenForReadingAt(AT_FDCWD, path); }

int OpenForReadingAt(int folder, const std::string& path) {
  if (!FitsCString(path)) {
    errno = ENOENT;
    return -1;
  }
  if (!LeadsToFileOrDirectory(folder, path)) return -1;
  // Without waiting all the same: the entry may have been replaced since.
  const int fd =
      RetryInterrupted([&] { return ::openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (!IsFileOrDirectory(status)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}
