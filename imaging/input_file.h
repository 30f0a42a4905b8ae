#pragma once
// A picture file opened for reading, closed with its owner. Every way it
// cannot be opened or read raises EFOpenError with the file's path; what is
// neither a regular file nor a directory is never opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OpenFolder;

namespace imaging {

class InputFile {
 public:
  explicit InputFile(const std::string& path);
  // The file `name` opened in the folder held, named by the folder's path
  // and `name` as if opened by that path.
  InputFile(const OpenFolder& folder, const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& Path() const { return path_; }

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
};

}  // namespace imaging
