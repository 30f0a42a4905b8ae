#include "status/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) : name_(path + ".XXXXXX") {
    fd_ = mkstemp(name_.data());
    if (fd_ < 0) Fail("cannot create a file beside " + path);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) Fail("cannot write " + name_);
      done += static_cast<std::size_t>(wrote);
    }
    // mkstemp makes it private; the collector runs as another user.
    if (fchmod(fd_, 0644) != 0) Fail("cannot set the mode of " + name_);
    if (fsync(fd_) != 0) Fail("cannot write " + name_);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail("cannot write " + name_);
  }

  void RenameTo(const std::string& path) {
    if (rename(name_.c_str(), path.c_str()) != 0) Fail("cannot rename " + name_ + " to " + path);
    kept_ = true;
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
  }

  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

void WriteFileWhole(const std::string& path, const std::string& text) {
  TemporaryFile file(path);
  file.Write(text);
  file.RenameTo(path);
}
