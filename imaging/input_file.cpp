/*
 * Opens a file by path or by name within an open folder, and owns the descriptor until the
 * destructor closes it. Both constructors raise EFOpenError on failure, so a finished object
 * always starts with an open descriptor. Read and ReadAll rest on ReadNoThrow and turn its -1 into
 * the same exception.
 */
#include "imaging/input_file.h"

#include <unistd.h>

#include "runtime/exceptions.h"
#include "runtime/open_folder.h"
#include "runtime/open_for_reading.h"
#include "runtime/retry_interrupted.h"

namespace imaging {
namespace {

[[noreturn]] void RaiseOpenError(const std::string& path) { throw EFOpenError("Unable to open file \"" + path + "\""); }

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  // A named pipe, a device or a socket cannot be opened, like a directory
  // cannot be read: a slide never waits for a writer or reads without end.
  fd_ = OpenForReading(path);
  if (fd_ < 0) RaiseOpenError(path_);
}

// The folder does the opening; the joined path is what the error message shows.
InputFile::InputFile(const OpenFolder& folder, const std::string& name)
    : path_(folder.Path() + name), fd_(folder.OpenForReading(name)) {
  if (fd_ < 0) RaiseOpenError(path_);
}

InputFile::~InputFile() { ::close(fd_); }

// Loops because one read may return less than asked. A count below size therefore means the end of
// the file; after an error the result is -1, even if some bytes had arrived.
long InputFile::ReadNoThrow(unsigned char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = RetryInterrupted([&] { return ::read(fd_, buffer + done, size - done); });
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

std::size_t InputFile::Read(unsigned char* buffer, std::size_t size) {
  long got = ReadNoThrow(buffer, size);
  if (got < 0) RaiseUnreadable();
  return static_cast<std::size_t>(got);
}

std::vector<unsigned char> InputFile::ReadAll() {
  std::vector<unsigned char> bytes;
  std::size_t used = 0;
  for (;;) {
    // Grows by 64 KiB beyond what is used: a file of 100000 bytes takes reads of 65536, 34464 and
    // 0, and the last one ends the loop.
    bytes.resize(used + 65536);
    std::size_t got = Read(bytes.data() + used, bytes.size() - used);
    used += got;
    if (got == 0) break;
  }
  bytes.resize(used);
  return bytes;
}

void InputFile::RaiseUnreadable() const { RaiseOpenError(path_); }

}  // namespace imaging
