#pragma once
// A picture file opened for reading, closed with its owner. Every way it
// cannot be opened or read raises EFOpenError with the file's path; what is
// neither a regular file nor a directory is never opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

// What identifies one version of a file: the same path later showing another
// stamp means the file was replaced or rewritten.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& Path() const { return path_; }
  FileStamp Stamp() const { return stamp_; }

  // Up to `size` bytes; fewer only at the end of the file, 0 there.
  // Raises EFOpenError when the file cannot be read.
  std::size_t Read(unsigned char* buffer, std::size_t size);
  // Like Read, but reports a failure as -1 with errno set instead of raising,
  // for callers inside C library callbacks.
  long ReadNoThrow(unsigned char* buffer, std::size_t size);
  // The rest of the file.
  std::vector<unsigned char> ReadAll();

  [[noreturn]] void RaiseUnreadable() const;

 private:
  std::string path_;
  int fd_ = -1;
  FileStamp stamp_;
};

}  // namespace imaging
