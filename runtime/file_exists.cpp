#include "runtime/file_exists.h"

#include <sys/stat.h>

bool FileExists(const std::string& path) {
  // A name with a zero byte inside cannot exist; the C call would test only
  // the part before it.
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}
