#include "runtime/text_file.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/io_error.h"
#include "runtime/open_for_reading.h"
#include "runtime/retry_interrupted.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A line is cut after this many bytes, so that a file of any size costs
// bounded memory and time, and so does every label and box showing it.
constexpr std::size_t kLongestLine = 64 * 1024;

// Closing a read-only descriptor loses nothing; EINTR still frees it on
// Linux, so only real errors count.
int CloseDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void EnsureOpen(const TextFile& f) {
  if (!f.IsOpen()) throw EInOutError("File not open");
}

}  // namespace

TextFile::~TextFile() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

void AssignFile(TextFile& f, const std::string& path) {
  if (f.IsOpen()) CloseFile(f);
  f.path_ = path;
}

void Reset(TextFile& f) {
  if (f.IsOpen()) CloseFile(f);
  const int fd = OpenForReading(f.path_);
  if (fd < 0) RaiseIoError(errno);
  f.fd_ = fd;
  f.pending_.clear();
  f.eof_ = false;
}

void AttachDescriptor(TextFile& f, int fd) {
  if (f.IsOpen()) CloseFile(f);
  f.fd_ = fd;
  f.pending_.clear();
  f.eof_ = false;
}

void Read(TextFile& f, std::string& line) {
  EnsureOpen(f);
  std::size_t scanned = 0;
  std::string& buf = f.pending_;
  for (;;) {
    std::size_t end = buf.find_first_of("\n\r", scanned);
    if (end == std::string::npos || end > kLongestLine) {
      end = buf.size() >= kLongestLine ? kLongestLine : std::string::npos;
    }
    if (end != std::string::npos) {
      line.assign(buf, 0, end);
      buf.erase(0, end);
      return;
    }
    if (f.eof_) {
      line = std::move(buf);
      buf.clear();
      return;
    }
    scanned = buf.size();
    buf.resize(scanned + kChunk);
    const ssize_t got = RetryInterrupted([&] { return ::read(f.fd_, buf.data() + scanned, kChunk); });
    if (got < 0) {
      const int err = errno;
      buf.resize(scanned);
      RaiseIoError(err);
    }
    buf.resize(scanned + static_cast<std::size_t>(got));
    if (got == 0) f.eof_ = true;
  }
}

void CloseFile(TextFile& f) {
  EnsureOpen(f);
  const int fd = f.fd_;
  f.fd_ = -1;
  f.pending_.clear();
  f.eof_ = false;
  if (const int err = CloseDescriptor(fd)) RaiseIoError(err);
}

void ReadFirstLine(TextFile& f, const std::string& path, std::string& line) {
  AssignFile(f, path);
  Reset(f);
  Read(f, line);
  CloseFile(f);
}

std::string ReadFirstLine(const std::string& path) {
  TextFile f;  // its destructor closes the file when a step fails
  std::string line;
  ReadFirstLine(f, path, line);
  return line;
}
