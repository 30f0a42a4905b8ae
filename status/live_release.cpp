/*
 * Tells what lies at a path. lstat looks at the entry without following it, so a link is seen as a
 * link; only then is its text read and the path followed, to learn whether a folder stands behind
 * it.
 */
#include "status/live_release.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

const char* KindName(LiveRelease::Kind kind) {
  switch (kind) {
    case LiveRelease::Kind::Link:
      return "link";
    case LiveRelease::Kind::Folder:
      return "folder";
    case LiveRelease::Kind::Missing:
      return "missing";
    case LiveRelease::Kind::Other:
      break;
  }
  return "other";
}

namespace {

std::string ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) throw std::runtime_error("cannot read the link " + path + ": " + std::strerror(errno));
    // readlink cuts a long target without an error, so a completely filled buffer may hold only a
    // part: it is doubled, 256 to 512 and on, and read again.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// "releases/42/" gives "42", and "/" alone gives an empty name.
std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

LiveRelease ReadLiveRelease(const std::string& path) {
  LiveRelease release;
  release.path = path;
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return release;
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  }
  if (S_ISLNK(entry.st_mode)) {
    release.kind = LiveRelease::Kind::Link;
    release.target = ReadLink(path);
    release.name = LastPart(release.target);
    struct stat target {};
    // stat follows the link: a dangling one, or one to a plain file, leaves this false and is not
    // an error.
    release.targetExists = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  } else if (S_ISDIR(entry.st_mode)) {
    release.kind = LiveRelease::Kind::Folder;
    release.targetExists = true;
  } else {
    release.kind = LiveRelease::Kind::Other;
  }
  return release;
}
