/*
 * Tests a path with stat; any failure of that call counts as absent.
 */
#include "runtime/file_exists.h"

#include <sys/stat.h>

#include "runtime/c_path.h"

bool FileExists(const std::string& path) {
  if (!FitsCString(path)) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}
