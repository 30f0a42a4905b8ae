#include "publish/release_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "publish/file_copy.h"
#include "publish/folder_entries.h"
#include "publish/publish_error.h"
#include "runtime/exceptions.h"
#include "runtime/text_file.h"

namespace publish {
namespace {

constexpr const char* kIncomingPrefix = ".incoming-";

UniqueFd OpenFolder(int dirFd, const std::string& name, const std::string& shownPath) {
  UniqueFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ELOOP || errno == ENOTDIR) throw PublishError(shownPath + " is not a folder (a link or a file)");
    ThrowSystemError("cannot open " + shownPath, errno);
  }
  return fd;
}

std::optional<struct stat> StatNoFollow(int dirFd, const std::string& name, const std::string& shownPath) {
  struct stat info {};
  if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return info;
  if (errno == ENOENT) return std::nullopt;
  ThrowSystemError("cannot look at " + shownPath, errno);
}

std::optional<std::string> ReadLink(int dirFd, const std::string& name, const std::string& shownPath) {
  char target[4096];
  const ssize_t size = readlinkat(dirFd, name.c_str(), target, sizeof target);
  if (size < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowSystemError("cannot read the link " + shownPath, errno);
  }
  if (static_cast<std::size_t>(size) == sizeof target) return std::string();  // too long to be ours
  return std::string(target, static_cast<std::size_t>(size));
}

void Sync(int fd, const std::string& shownPath) {
  if (fsync(fd) != 0) ThrowSystemError("cannot write " + shownPath + " to disk", errno);
}

// The first line as the show reads it, or nullopt where the show would
// find no file to read: nothing there, a link, a pipe, a device. Nothing
// waits, and no link is followed, whoever put it there.
std::optional<std::string> FirstLine(int dirFd, const std::string& file, const std::string& shownPath) {
  UniqueFd fd(openat(dirFd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return std::nullopt;
    ThrowSystemError("cannot read " + shownPath, errno);
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) ThrowSystemError("cannot read " + shownPath, errno);
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  TextFile text;
  AttachDescriptor(text, fd.Release());
  std::string line;
  try {
    Read(text, line);
  } catch (const EInOutError& error) {
    throw PublishError("cannot read " + shownPath + ": " + error.Message());
  }
  return line;
}

}  // namespace

void RemoveTree(int dirFd, const std::string& name, const std::string& shownPath) {
  {
    const UniqueFd folder = OpenFolder(dirFd, name, shownPath);
    for (const std::string& entry : FolderEntries(folder.Get(), shownPath)) {
      const auto info = StatNoFollow(folder.Get(), entry, shownPath + "/" + entry);
      if (!info) continue;
      if (S_ISDIR(info->st_mode)) {
        RemoveTree(folder.Get(), entry, shownPath + "/" + entry);
      } else if (unlinkat(folder.Get(), entry.c_str(), 0) != 0 && errno != ENOENT) {
        ThrowSystemError("cannot remove " + shownPath + "/" + entry, errno);
      }
    }
  }
  if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ThrowSystemError("cannot remove " + shownPath, errno);
}

ReleaseStore::ReleaseStore(SiteLayout layout) : layout_(std::move(layout)) {
  parent_ = UniqueFd(open(layout_.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_.Valid()) ThrowSystemError("cannot open " + layout_.parent, errno);
  Inspect();
}

std::string ReleaseStore::LinkTarget(const std::string& release) const { return layout_.releases + "/" + release; }

void ReleaseStore::Inspect() {
  const std::string dataPath = layout_.DataPath();
  const auto data = StatNoFollow(parent_.Get(), layout_.data, dataPath);
  if (!data) {
    live_.kind = LiveData::Kind::Absent;
    if (const auto releases = StatNoFollow(parent_.Get(), layout_.releases, layout_.ReleasesPath())) {
      live_.owner = releases->st_uid;
      live_.group = releases->st_gid;
    }
    return;
  }
  if (S_ISDIR(data->st_mode)) {
    live_ = {LiveData::Kind::PlainFolder, "", data->st_uid, data->st_gid};
    return;
  }
  if (!S_ISLNK(data->st_mode)) throw PublishError(dataPath + " is neither a folder nor a link: refusing to touch it");
  const std::string target = ReadLink(parent_.Get(), layout_.data, dataPath).value_or("");
  const std::string prefix = layout_.releases + "/";
  const std::string release = target.starts_with(prefix) ? target.substr(prefix.size()) : "";
  const auto folder = IsReleaseName(release)
                          ? StatNoFollow(parent_.Get(), target, layout_.ReleasesPath() + "/" + release)
                          : std::nullopt;
  // The releases folder itself must be a folder too, not a link.
  const auto releases = StatNoFollow(parent_.Get(), layout_.releases, layout_.ReleasesPath());
  if (!folder || !S_ISDIR(folder->st_mode) || !releases || !S_ISDIR(releases->st_mode)) {
    throw PublishError(dataPath + " is a link to \"" + target + "\", which is not a release of " +
                       layout_.ReleasesPath() + ": refusing to replace a link that vitrana-publish did not make");
  }
  live_ = {LiveData::Kind::Release, release, folder->st_uid, folder->st_gid};
}

void ReleaseStore::Prepare(Clock::time_point now) {
  const std::string path = layout_.ReleasesPath();
  if (mkdirat(parent_.Get(), layout_.releases.c_str(), 0755) == 0) {
    madeReleases_ = true;
  } else if (errno != EEXIST) {
    ThrowSystemError("cannot make " + path, errno);
  }
  releases_ = OpenFolder(parent_.Get(), layout_.releases, path);
  if (madeReleases_) {
    if (fchmod(releases_.Get(), 0755) != 0) ThrowSystemError("cannot set the rights of " + path, errno);
    if (geteuid() == 0 && fchown(releases_.Get(), live_.owner, live_.group) != 0) {
      ThrowSystemError("cannot give " + path + " to the data folder's owner", errno);
    }
  }
  struct stat parentInfo {
  }, releasesInfo{};
  if (fstat(parent_.Get(), &parentInfo) != 0 || fstat(releases_.Get(), &releasesInfo) != 0) {
    ThrowSystemError("cannot look at " + path, errno);
  }
  if (parentInfo.st_dev != releasesInfo.st_dev) {
    throw PublishError(path + " is on another file system than " + layout_.DataPath() +
                       ": a release could not be put live in one step");
  }
  if (flock(releases_.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw PublishError("another vitrana-publish is at work on " + path);
    ThrowSystemError("cannot lock " + path, errno);
  }
  ClearLeftovers();
  if (live_.kind == LiveData::Kind::PlainFolder) firstRelease_ = NextReleaseName(Releases(), now);
}

void ReleaseStore::Abandon() {
  if (madeReleases_ && Releases().empty() && FolderEntries(releases_.Get(), layout_.ReleasesPath()).empty()) {
    unlinkat(parent_.Get(), layout_.releases.c_str(), AT_REMOVEDIR);
  }
}

void ReleaseStore::ClearLeftovers() {
  for (const std::string& name : FolderEntries(releases_.Get(), layout_.ReleasesPath())) {
    if (name.starts_with(kIncomingPrefix)) RemoveTree(releases_.Get(), name, layout_.ReleasePath(name));
  }
  const std::string temp = TempLinkName();
  const std::string tempPath = layout_.parent + "/" + temp;
  const auto left = StatNoFollow(parent_.Get(), temp, tempPath);
  if (!left) return;
  if (!S_ISLNK(left->st_mode)) {
    throw PublishError(tempPath + " is left from an interrupted publish and is not a link (it may hold the slides " +
                       "that were live before the first release): move it away, then publish again");
  }
  if (unlinkat(parent_.Get(), temp.c_str(), 0) != 0) ThrowSystemError("cannot remove " + tempPath, errno);
}

std::vector<std::string> ReleaseStore::Releases() const {
  std::vector<std::string> names;
  if (!releases_.Valid()) {
    // Before Prepare: look without making anything.
    const auto info = StatNoFollow(parent_.Get(), layout_.releases, layout_.ReleasesPath());
    if (!info) return names;
    const UniqueFd folder = OpenFolder(parent_.Get(), layout_.releases, layout_.ReleasesPath());
    names = FolderEntries(folder.Get(), layout_.ReleasesPath());
  } else {
    names = FolderEntries(releases_.Get(), layout_.ReleasesPath());
  }
  std::erase_if(names, [](const std::string& name) { return !IsReleaseName(name); });
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ReleaseStore::ReleaseBefore(const std::string& release) const {
  std::optional<std::string> before;
  for (const std::string& name : Releases()) {
    if (name < release) before = name;
  }
  return before;
}

std::string ReleaseStore::CopyIn(int sourceFd, const std::string& sourceName, const std::vector<std::string>& files,
                                 Clock::time_point now) {
  std::vector<std::string> taken = Releases();
  if (firstRelease_) taken.push_back(*firstRelease_);
  const std::string name = NextReleaseName(taken, now);
  const std::string incoming = kIncomingPrefix + name;
  const std::string incomingPath = layout_.ReleasePath(incoming);
  if (mkdirat(releases_.Get(), incoming.c_str(), 0755) != 0) ThrowSystemError("cannot make " + incomingPath, errno);
  try {
    const UniqueFd folder = OpenFolder(releases_.Get(), incoming, incomingPath);
    std::optional<FileOwner> owner;
    if (geteuid() == 0) owner = FileOwner{live_.owner, live_.group};
    for (const std::string& file : files) {
      CopyFile(sourceFd, folder.Get(), file, sourceName + "/" + file, incomingPath + "/" + file, owner);
    }
    if (fchmod(folder.Get(), 0755) != 0) ThrowSystemError("cannot set the rights of " + incomingPath, errno);
    if (owner && fchown(folder.Get(), owner->uid, owner->gid) != 0) {
      ThrowSystemError("cannot give " + incomingPath + " to the data folder's owner", errno);
    }
    Sync(folder.Get(), incomingPath);
    if (renameat2(releases_.Get(), incoming.c_str(), releases_.Get(), name.c_str(), RENAME_NOREPLACE) != 0) {
      ThrowSystemError("cannot rename " + incomingPath + " to " + name, errno);
    }
  } catch (...) {
    // Nothing half-made stays: the temporary folder goes (it never had a
    // release's name).
    try {
      RemoveTree(releases_.Get(), incoming, incomingPath);
    } catch (const PublishError&) {
      // The original failure is the one to tell; the next run clears it.
    }
    throw;
  }
  Sync(releases_.Get(), layout_.ReleasesPath());
  return name;
}

void ReleaseStore::GoLive(const std::string& release) {
  const std::string temp = TempLinkName();
  const std::string tempPath = layout_.parent + "/" + temp;
  if (symlinkat(LinkTarget(release).c_str(), parent_.Get(), temp.c_str()) != 0) {
    ThrowSystemError("cannot make the link " + tempPath, errno);
  }
  if (live_.kind == LiveData::Kind::PlainFolder) {
    SwapInOverPlainFolder();
  } else if (renameat(parent_.Get(), temp.c_str(), parent_.Get(), layout_.data.c_str()) != 0) {
    const int error = errno;
    unlinkat(parent_.Get(), temp.c_str(), 0);
    ThrowSystemError("cannot rename the link " + tempPath + " to " + layout_.DataPath(), error);
  }
  Sync(parent_.Get(), layout_.parent);
  VerifyLive(release);
  live_.kind = LiveData::Kind::Release;
  live_.release = release;
}

void ReleaseStore::SwapInOverPlainFolder() {
  const std::string temp = TempLinkName();
  const std::string tempPath = layout_.parent + "/" + temp;
  if (renameat2(parent_.Get(), temp.c_str(), parent_.Get(), layout_.data.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    unlinkat(parent_.Get(), temp.c_str(), 0);
    ThrowSystemError("cannot swap the link " + tempPath + " with the folder " + layout_.DataPath(), error);
  }
  // The swap put the old data folder at the temporary name: it must still
  // be the plain folder looked at before, or it goes back.
  const auto swapped = StatNoFollow(parent_.Get(), temp, tempPath);
  if (!swapped || !S_ISDIR(swapped->st_mode)) {
    renameat2(parent_.Get(), temp.c_str(), parent_.Get(), layout_.data.c_str(), RENAME_EXCHANGE);
    unlinkat(parent_.Get(), temp.c_str(), 0);
    throw PublishError(layout_.DataPath() + " changed while publishing: nothing published");
  }
  if (renameat2(parent_.Get(), temp.c_str(), releases_.Get(), firstRelease_->c_str(), RENAME_NOREPLACE) != 0) {
    ThrowSystemError("the new slides are live, but the slides that were live before stay at " + tempPath +
                         " and could not be moved to " + layout_.ReleasePath(*firstRelease_),
                     errno);
  }
  Sync(releases_.Get(), layout_.ReleasesPath());
}

void ReleaseStore::VerifyLive(const std::string& release) const {
  const std::string dataPath = layout_.DataPath();
  if (ReadLink(parent_.Get(), layout_.data, dataPath) != LinkTarget(release)) {
    throw PublishError(dataPath + " does not point to " + layout_.ReleasePath(release) + " after the rename");
  }
  struct stat through {
  }, folder{};
  if (fstatat(parent_.Get(), layout_.data.c_str(), &through, 0) != 0 ||
      fstatat(releases_.Get(), release.c_str(), &folder, AT_SYMLINK_NOFOLLOW) != 0 || through.st_dev != folder.st_dev ||
      through.st_ino != folder.st_ino) {
    throw PublishError(dataPath + " does not lead to " + layout_.ReleasePath(release) + " after the rename");
  }
}

std::vector<std::string> ReleaseStore::Prune(unsigned keep) {
  const std::vector<std::string> all = Releases();
  std::set<std::string> kept;
  for (std::size_t i = all.size() > keep ? all.size() - keep : 0; i < all.size(); ++i) kept.insert(all[i]);
  if (live_.kind == LiveData::Kind::Release) {
    kept.insert(live_.release);
    if (const auto before = ReleaseBefore(live_.release)) kept.insert(*before);
  }
  std::vector<std::string> removed;
  for (const std::string& name : all) {
    if (kept.contains(name)) continue;
    RemoveTree(releases_.Get(), name, layout_.ReleasePath(name));
    removed.push_back(name);
  }
  if (!removed.empty()) Sync(releases_.Get(), layout_.ReleasesPath());
  return removed;
}

std::optional<std::string> ReleaseStore::LiveFirstLine(const std::string& file) const {
  switch (live_.kind) {
    case LiveData::Kind::Absent:
      return std::nullopt;
    case LiveData::Kind::Release:
      return ReleaseFirstLine(live_.release, file);
    case LiveData::Kind::PlainFolder:
      break;
  }
  const UniqueFd folder = OpenFolder(parent_.Get(), layout_.data, layout_.DataPath());
  return FirstLine(folder.Get(), file, layout_.DataPath() + "/" + file);
}

std::optional<std::string> ReleaseStore::ReleaseFirstLine(const std::string& release, const std::string& file) const {
  const std::string path = layout_.ReleasePath(release);
  const UniqueFd releases = OpenFolder(parent_.Get(), layout_.releases, layout_.ReleasesPath());
  const UniqueFd folder = OpenFolder(releases.Get(), release, path);
  return FirstLine(folder.Get(), file, path + "/" + file);
}

}  // namespace publish
