#include "runtime/open_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "runtime/c_path.h"
#include "runtime/open_for_reading.h"
#include "runtime/retry_interrupted.h"

OpenFolder::OpenFolder(std::string path) : path_(std::move(path)) {
  // O_PATH: looking a name up needs only the right to pass through, as a
  // look-up by the whole path does.
  if (FitsCString(path_)) {
    folder_ = UniqueFd(RetryInterrupted([&] { return ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  }
}

bool OpenFolder::Exists(const std::string& name) const {
  if (!folder_.Valid() || !FitsCString(name)) return false;
  struct stat info;
  return ::fstatat(folder_.Get(), name.c_str(), &info, 0) == 0;
}

int OpenFolder::OpenForReading(const std::string& name) const {
  if (!folder_.Valid()) {
    errno = ENOENT;
    return -1;
  }
  return OpenForReadingAt(folder_.Get(), name);
}
