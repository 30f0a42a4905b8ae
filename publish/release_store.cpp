/*
 * Keeps releases as folders beside a data link, and changes what is live by replacing that link.
 * The constructor classifies what stands at the data path; Prepare must follow before CopyIn,
 * GoLive, RollBack or Prune, since it opens the releases folder and takes the lock. CopyIn builds
 * a folder under a temporary name and renames it to a release, which GoLive then links to. The
 * history file records the order of going live, but the link on disk decides which release is
 * live, so History corrects the record from live_. Work goes through the open descriptors parent_
 * and releases_.
 */
#include "publish/release_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "publish/file_copy.h"
#include "publish/folder_entries.h"
#include "publish/live_history.h"
#include "publish/publish_error.h"
#include "publish/tree_removal.h"
#include "runtime/exceptions.h"
#include "runtime/text_file.h"

namespace publish {
namespace {

// The leading dot keeps these names from parsing as release names, so Releases never lists such a
// folder, while ClearLeftovers finds it by its prefix.
constexpr const char* kIncomingPrefix = ".incoming-";
constexpr const char* kRemovingPrefix = ".removing-";
constexpr const char* kLockFile = ".lock";

// O_NOFOLLOW guards just the last part of a path, so callers pass a single name under an open
// folder and go down one level at a time.
UniqueFd OpenFolder(int dirFd, const std::string& name, const std::string& shownPath) {
  UniqueFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ELOOP || errno == ENOTDIR) throw PublishError(shownPath + " is not a folder (a link or a file)");
    ThrowSystemError("cannot open " + shownPath, errno);
  }
  return fd;
}

// Describes a link itself, not what it leads to. Only a missing entry gives nullopt; any other
// failure throws, so an unreadable place is not mistaken for an empty one.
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
  // A full buffer may hold a cut-off target. The empty string returned instead matches no target
  // that LinkTarget builds, so callers treat the link as foreign.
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
    // ELOOP means a link stood there. ENXIO comes from opening a socket, or a device with nothing
    // behind it.
    if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return std::nullopt;
    ThrowSystemError("cannot read " + shownPath, errno);
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) ThrowSystemError("cannot read " + shownPath, errno);
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  TextFile text;
  // Release gives the descriptor up, so that fd does not close it as well.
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

ReleaseStore::ReleaseStore(SiteLayout layout) : layout_(std::move(layout)) {
  // Held for the store's whole life, so later steps stay in this same folder even if its path is
  // renamed meanwhile. There is no O_NOFOLLOW here: the parent may itself be reached through a
  // link.
  parent_ = UniqueFd(open(layout_.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_.Valid()) ThrowSystemError("cannot open " + layout_.parent, errno);
  Inspect();
}

// The target is relative, so it resolves from the folder that holds the link. That is right for a
// link in the parent; one inside the releases folder leads nowhere until it is moved out.
std::string ReleaseStore::LinkTarget(const std::string& release) const { return layout_.releases + "/" + release; }

// Only root can give files to another user. For anyone else nullopt leaves new files with the user
// who made them.
std::optional<FileOwner> ReleaseStore::GivenOwner() const {
  if (geteuid() != 0) return std::nullopt;
  return FileOwner{live_.owner, live_.group};
}

// Fills live_ with one of three states: nothing there, a plain folder, or a link to a release.
// Whatever fits none of them throws, so the later steps never replace something unknown. The owner
// found here decides who gets the files that root creates.
void ReleaseStore::Inspect() {
  const std::string dataPath = layout_.DataPath();
  const auto data = StatNoFollow(parent_.Get(), layout_.data, dataPath);
  if (!data) {
    live_.kind = LiveData::Kind::Absent;
    // With no data to take an owner from, an existing releases folder supplies it; without that
    // either, live_ keeps its initial owner.
    if (const auto releases = StatNoFollow(parent_.Get(), layout_.releases, layout_.ReleasesPath())) {
      live_.owner = releases->st_uid;
      live_.group = releases->st_gid;
    }
    return;
  }
  if (S_ISDIR(data->st_mode)) {
    // Whoever may write in the parent could have moved any folder here; it
    // becomes a release, and so may be pruned, only when it is his own.
    struct stat parent {};
    if (fstat(parent_.Get(), &parent) != 0) ThrowSystemError("cannot look at " + layout_.parent, errno);
    // A parent owned by root passes with any owner of the data folder; with another owner, the two
    // must be the same.
    if (parent.st_uid != 0 && data->st_uid != parent.st_uid) {
      throw PublishError(dataPath + " belongs to uid " + std::to_string(data->st_uid) + ", but " + layout_.parent +
                         " to uid " + std::to_string(parent.st_uid) +
                         ": refusing to take over a folder that its parent's owner may have moved there");
    }
    live_ = {LiveData::Kind::PlainFolder, "", data->st_uid, data->st_gid};
    return;
  }
  if (!S_ISLNK(data->st_mode)) throw PublishError(dataPath + " is neither a folder nor a link: refusing to touch it");
  const std::string target = ReadLink(parent_.Get(), layout_.data, dataPath).value_or("");
  const std::string prefix = layout_.releases + "/";
  // A target that lacks the prefix leaves the name empty, which IsReleaseName refuses. The same
  // check stops a target such as ".." or a deeper path behind the prefix before it is looked up.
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
  // Owner and group come from the release folder, not from the link that leads to it.
  live_ = {LiveData::Kind::Release, release, folder->st_uid, folder->st_gid};
}

// The order matters: the folder must be open before the lock file in it, and the lock must be held
// before leftovers are cleared or a name is chosen, because both act on entries that another run
// could be using.
void ReleaseStore::Prepare(Clock::time_point now) {
  const std::string path = layout_.ReleasesPath();
  if (mkdirat(parent_.Get(), layout_.releases.c_str(), 0755) == 0) {
    madeReleases_ = true;
  } else if (errno != EEXIST) {
    ThrowSystemError("cannot make " + path, errno);
  }
  // EEXIST says only that something has this name; OpenFolder refuses it when it is a link or a
  // file.
  releases_ = OpenFolder(parent_.Get(), layout_.releases, path);
  if (madeReleases_) {
    // The umask may have narrowed the mode given to mkdirat. A folder that was already there keeps
    // its rights and owner.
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
  // A rename cannot cross file systems, so without this check the swap with a plain data folder
  // would fail only after the whole copy was made.
  if (parentInfo.st_dev != releasesInfo.st_dev) {
    throw PublishError(path + " is on another file system than " + layout_.DataPath() +
                       ": a release could not be put live in one step");
  }
  Lock();
  // Under the lock no other run is at work, so any temporary folder found now was left by one that
  // stopped.
  ClearLeftovers(now);
  // Chosen before the new release is named. NewReleaseName counts it as taken, so the old slides
  // sort before the release that replaces them.
  if (live_.kind == LiveData::Kind::PlainFolder) firstRelease_ = NewReleaseName(now);
}

// A lock file that only root and the slides' owner can open: a lock on
// anything others may open would let any user stop every publish.
void ReleaseStore::Lock() {
  const std::string path = layout_.ReleasePath(kLockFile);
  // There is no O_EXCL, because the file stays from run to run and is opened again. O_NONBLOCK
  // keeps a pipe put there from holding up the open until the S_ISREG check refuses it.
  UniqueFd fd(
      openat(releases_.Get(), kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd.Valid()) ThrowSystemError("cannot open the lock " + path, errno);
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) ThrowSystemError("cannot look at " + path, errno);
  if (!S_ISREG(info.st_mode)) throw PublishError(path + " is not a plain file: move it away, then publish again");
  if (fchmod(fd.Get(), 0600) != 0) ThrowSystemError("cannot set the rights of " + path, errno);
  if (geteuid() == 0 && info.st_uid != live_.owner && fchown(fd.Get(), live_.owner, live_.group) != 0) {
    ThrowSystemError("cannot give " + path + " to the data folder's owner", errno);
  }
  // LOCK_NB reports a lock held elsewhere at once instead of waiting. The kernel drops the lock
  // when the descriptor closes, so a crashed run leaves the file but no lock.
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw PublishError("another vitrana-publish is at work on " + layout_.ReleasesPath());
    ThrowSystemError("cannot lock " + layout_.ReleasesPath(), errno);
  }
  // Kept in the member so that the lock outlives this call. On the throws above, fd closes and
  // nothing stays locked.
  lock_ = std::move(fd);
}

// Undoes Prepare after a failed or refused publish, but only when this run made the releases
// folder and it holds nothing besides the lock file. The lock file goes first, since only an empty
// folder can be removed. Failures of the two removals are ignored.
void ReleaseStore::Abandon() {
  if (!madeReleases_ || !releases_.Valid()) return;
  for (const std::string& name : FolderEntries(releases_.Get(), layout_.ReleasesPath())) {
    if (name != kLockFile) return;
  }
  unlinkat(releases_.Get(), kLockFile, 0);
  unlinkat(parent_.Get(), layout_.releases.c_str(), AT_REMOVEDIR);
}

// Removes what an interrupted run left; what cannot go is told and left
// where it stands, under a name that is no release's.
void ReleaseStore::ClearLeftover(const std::string& name) {
  const std::string path = layout_.ReleasePath(name);
  // Both ways RemoveTree can fall short, a false result and a PublishError, become notices, so
  // debris does not stop a publish.
  try {
    if (!RemoveTree(releases_.Get(), name, path)) notices_.push_back(path + " is too deep to remove; left as it is");
  } catch (const PublishError& error) {
    notices_.push_back(std::string(error.what()) + "; left as it is");
  }
}

void ReleaseStore::ClearLeftovers(Clock::time_point now) {
  for (const std::string& name : FolderEntries(releases_.Get(), layout_.ReleasesPath())) {
    if (name.starts_with(kIncomingPrefix) || name.starts_with(kRemovingPrefix)) ClearLeftover(name);
  }
  const std::string temp = TempLinkName();
  const std::string tempPath = layout_.parent + "/" + temp;
  const auto left = StatNoFollow(parent_.Get(), temp, tempPath);
  if (!left) return;
  // A link here was made by GoLive but never renamed over the data path, so nothing live depends
  // on it. It must go, or the next symlinkat under this name would fail with EEXIST.
  if (S_ISLNK(left->st_mode)) {
    if (unlinkat(parent_.Get(), temp.c_str(), 0) != 0) ThrowSystemError("cannot remove " + tempPath, errno);
    return;
  }
  // An earlier version swapped the first plain data folder out to this name
  // and was stopped before it moved it on: it becomes the release before
  // the live one.
  if (!S_ISDIR(left->st_mode)) {
    throw PublishError(tempPath + " is left from an interrupted publish and is neither a link nor a folder: " +
                       "move it away, then publish again");
  }
  const std::string name = NewReleaseName(now);
  // RENAME_NOREPLACE makes a name already in use an error instead of replacing what stands there.
  if (renameat2(parent_.Get(), temp.c_str(), releases_.Get(), name.c_str(), RENAME_NOREPLACE) != 0) {
    ThrowSystemError("cannot move " + tempPath + " to " + layout_.ReleasePath(name), errno);
  }
  std::vector<std::string> history = History();
  // Put just before the last entry, which is the live release when there is one: A, L becomes A,
  // N, L, so a rollback from L reaches N.
  history.insert(history.empty() ? history.end() : history.end() - 1, name);
  WriteHistory(releases_.Get(), layout_.ReleasesPath(), history, GivenOwner());
  notices_.push_back("the slides that were live before the first release are kept as " + layout_.ReleasePath(name));
}

std::string ReleaseStore::NewReleaseName(Clock::time_point now) const {
  // Takes in each entry of the folder, even one that is no folder, so a stray link under a
  // release's name also blocks that name. Other names are ignored by NextReleaseName.
  std::vector<std::string> taken = FolderEntries(releases_.Get(), layout_.ReleasesPath());
  if (firstRelease_) taken.push_back(*firstRelease_);
  const std::string name = NextReleaseName(taken, now);
  // Fails when the moment's year no longer fits in four digits, which ParseReleaseName refuses.
  if (!IsReleaseName(name)) throw PublishError("no release name follows the clock's time (" + name + ")");
  return name;
}

// A release is a real folder with a release name. A link left under such a name by a swap that
// never took place is therefore not counted. The result is sorted, which is also the order of the
// moments in the names.
std::vector<std::string> ReleaseStore::Releases() const {
  std::vector<std::string> names;
  UniqueFd looked;
  int folder = releases_.Get();
  if (!releases_.Valid()) {
    // Before Prepare: look without making anything.
    const auto info = StatNoFollow(parent_.Get(), layout_.releases, layout_.ReleasesPath());
    if (!info) return names;
    looked = OpenFolder(parent_.Get(), layout_.releases, layout_.ReleasesPath());
    folder = looked.Get();
  }
  names = FolderEntries(folder, layout_.ReleasesPath());
  std::erase_if(names, [&](const std::string& name) {
    if (!IsReleaseName(name)) return true;
    const auto info = StatNoFollow(folder, name, layout_.ReleasePath(name));
    return !info || !S_ISDIR(info->st_mode);
  });
  std::sort(names.begin(), names.end());
  return names;
}

// Combines the record with what is on disk. Entries whose folders are gone drop out, and the live
// release is put last whatever the record says. RollBack, ReleaseBefore and Prune rely on that
// last place.
std::vector<std::string> ReleaseStore::History() const {
  const std::vector<std::string> releases = Releases();
  const std::unordered_set<std::string> existing(releases.begin(), releases.end());
  std::vector<std::string> history;
  if (releases_.Valid()) history = ReadHistory(releases_.Get(), layout_.ReleasesPath());
  std::erase_if(history, [&](const std::string& name) { return !existing.contains(name); });
  const bool live = live_.kind == LiveData::Kind::Release;
  if (history.empty()) {
    // None recorded yet: the releases in the order of their names, up to
    // the live one.
    for (const std::string& name : releases) {
      // Newer names may be releases that were rolled away from, so they are not taken for ones
      // before the live release.
      if (live && name > live_.release) break;
      history.push_back(name);
    }
  }
  if (live) {
    // Covers a stop between the switch of the link and the write of the record: recorded A, B, C
    // with B live gives A, C, B.
    std::erase(history, live_.release);
    history.push_back(live_.release);
  }
  return history;
}

std::optional<std::string> ReleaseStore::ReleaseBefore(const std::string& release) const {
  const std::vector<std::string> history = History();
  const auto at = std::find(history.begin(), history.end(), release);
  // An unknown release and the oldest one both have nothing before them; the test also keeps at -
  // 1 inside the list.
  if (at == history.end() || at == history.begin()) return std::nullopt;
  return *(at - 1);
}

// Returns the new release's name, or nullopt when accept refuses the copy; failures throw. The
// release exists on return but is not live until GoLive is called with it.
std::optional<std::string> ReleaseStore::CopyIn(const SourceFolder& source, const std::vector<std::string>& files,
                                                Clock::time_point now,
                                                const std::function<bool(const std::string& path)>& accept,
                                                std::uint64_t limit) {
  std::string incoming;
  for (unsigned attempt = 0;; ++attempt) {
    incoming = kIncomingPrefix + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // Mode 0700 keeps other users out of the copy until it is accepted. A name already in use just
    // moves on to the next attempt number.
    if (mkdirat(releases_.Get(), incoming.c_str(), 0700) == 0) break;
    if (errno != EEXIST) ThrowSystemError("cannot make " + layout_.ReleasePath(incoming), errno);
  }
  const std::string incomingPath = layout_.ReleasePath(incoming);
  std::optional<std::string> name;
  try {
    const UniqueFd folder = OpenFolder(releases_.Get(), incoming, incomingPath);
    const std::optional<FileOwner> owner = GivenOwner();
    for (const std::string& file : files) {
      CopyFile(source, folder.Get(), file, incomingPath + "/" + file, owner, limit);
    }
    // CopyFile synced each file's content; this puts their names in the folder on disk as well.
    Sync(folder.Get(), incomingPath);
    // An empty accept means no check. It runs while the folder still has its temporary name, so a
    // refused copy was never a release.
    if (!accept || accept(incomingPath)) {
      if (fchmod(folder.Get(), 0755) != 0) ThrowSystemError("cannot set the rights of " + incomingPath, errno);
      if (owner && fchown(folder.Get(), owner->uid, owner->gid) != 0) {
        ThrowSystemError("cannot give " + incomingPath + " to the data folder's owner", errno);
      }
      // Named only now, when the copy is finished. The rename below then makes the whole folder a
      // release in one step.
      name = NewReleaseName(now);
      if (renameat2(releases_.Get(), incoming.c_str(), releases_.Get(), name->c_str(), RENAME_NOREPLACE) != 0) {
        ThrowSystemError("cannot rename " + incomingPath + " to " + *name, errno);
      }
    }
  } catch (...) {
    // Nothing half-made stays: the temporary folder goes (it never had a
    // release's name); what cannot go now, the next run clears.
    try {
      RemoveTree(releases_.Get(), incoming, incomingPath);
    } catch (const PublishError&) {
    }
    throw;
  }
  if (!name) {
    // Outside the try block, so an error while removing a refused copy does reach the caller.
    RemoveTree(releases_.Get(), incoming, incomingPath);
    return std::nullopt;
  }
  Sync(releases_.Get(), layout_.ReleasesPath());
  return name;
}

// Makes the release live and then records it. A plain data folder needs a swap, since a link
// cannot be renamed over a folder; a link or an absent entry takes a plain rename. Needs Prepare
// first, and for a plain folder the name it chose in firstRelease_.
void ReleaseStore::GoLive(const std::string& release) {
  if (live_.kind == LiveData::Kind::PlainFolder) {
    // Recorded before the swap that makes it exist, so that a crash right
    // after the swap still finds it before the new release.
    std::vector<std::string> history = History();
    // Until the swap no folder has this name, and History leaves it out; a run that stops before
    // the swap therefore adds no false entry.
    history.push_back(*firstRelease_);
    WriteHistory(releases_.Get(), layout_.ReleasesPath(), history, GivenOwner());
    SwapInOverPlainFolder(release);
  } else {
    const std::string temp = TempLinkName();
    const std::string tempPath = layout_.parent + "/" + temp;
    if (symlinkat(LinkTarget(release).c_str(), parent_.Get(), temp.c_str()) != 0) {
      ThrowSystemError("cannot make the link " + tempPath, errno);
    }
    // Replaces the old link in one step, so a reader finds either the old release or the new one.
    // Where nothing stood, the link simply appears.
    if (renameat(parent_.Get(), temp.c_str(), parent_.Get(), layout_.data.c_str()) != 0) {
      // Saved because the unlinkat that follows may overwrite errno.
      const int error = errno;
      unlinkat(parent_.Get(), temp.c_str(), 0);
      ThrowSystemError("cannot rename the link " + tempPath + " to " + layout_.DataPath(), error);
    }
  }
  Sync(parent_.Get(), layout_.parent);
  VerifyLive(release);
  // Set before History is called below, because History puts live_.release last; with the old
  // value the record would end in the release just replaced.
  live_.kind = LiveData::Kind::Release;
  live_.release = release;
  WriteHistory(releases_.Get(), layout_.ReleasesPath(), History(), GivenOwner());
}

// Goes one step back along the history. From A, B, C with C live, it records A, B and links B; a
// second call then leads to A. The folder of C stays, but it is no longer in the history, so a
// later Prune removes it.
std::string ReleaseStore::RollBack() {
  std::vector<std::string> history = History();
  // The live release is the last entry, so going back takes at least two.
  if (history.size() < 2) {
    throw PublishError("no release before the live one (" + layout_.ReleasePath(live_.release) + ")");
  }
  // Forgotten before the switch: a crash between the two leaves the live
  // one live and last, as before the rollback.
  history.pop_back();
  WriteHistory(releases_.Get(), layout_.ReleasesPath(), history, GivenOwner());
  GoLive(history.back());
  return history.back();
}

// The new link is made inside the releases folder under the first
// release's name and swapped with the plain data folder in one step: the
// folder lands among the releases under that name, with nothing left
// between the two places if the run stops there.
void ReleaseStore::SwapInOverPlainFolder(const std::string& release) {
  const std::string first = *firstRelease_;
  const std::string firstPath = layout_.ReleasePath(first);
  // While it sits in the releases folder this link leads nowhere; its relative target fits the
  // parent, where the swap puts it.
  if (symlinkat(LinkTarget(release).c_str(), releases_.Get(), first.c_str()) != 0) {
    ThrowSystemError("cannot make the link " + firstPath, errno);
  }
  // RENAME_EXCHANGE trades the two entries at once, so the data path is never missing. It needs
  // both to exist, which is why the link is made first.
  if (renameat2(releases_.Get(), first.c_str(), parent_.Get(), layout_.data.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    unlinkat(releases_.Get(), first.c_str(), 0);
    ThrowSystemError("cannot swap the link " + firstPath + " with the folder " + layout_.DataPath(), error);
  }
  // The swap put the old data folder at the first release's name: it must
  // still be the plain folder looked at before, or it goes back.
  const auto swapped = StatNoFollow(releases_.Get(), first, firstPath);
  if (!swapped || !S_ISDIR(swapped->st_mode)) {
    // Swapped back first, so that the name holds the link again and the unlinkat removes that, not
    // what came from the data path.
    renameat2(releases_.Get(), first.c_str(), parent_.Get(), layout_.data.c_str(), RENAME_EXCHANGE);
    unlinkat(releases_.Get(), first.c_str(), 0);
    throw PublishError(layout_.DataPath() + " changed while publishing: nothing published");
  }
  Sync(releases_.Get(), layout_.ReleasesPath());
}

// Checks twice: that the link's text is the expected target, and that following it reaches the
// same device and inode as the release folder seen through releases_. The text alone could match
// while the path led to another folder.
void ReleaseStore::VerifyLive(const std::string& release) const {
  const std::string dataPath = layout_.DataPath();
  if (ReadLink(parent_.Get(), layout_.data, dataPath) != LinkTarget(release)) {
    throw PublishError(dataPath + " does not point to " + layout_.ReleasePath(release) + " after the rename");
  }
  struct stat through {
  }, folder{};
  // Flags of 0 follow the data link; the release beside it is looked at without following, so a
  // link in its place would not match.
  if (fstatat(parent_.Get(), layout_.data.c_str(), &through, 0) != 0 ||
      fstatat(releases_.Get(), release.c_str(), &folder, AT_SYMLINK_NOFOLLOW) != 0 || through.st_dev != folder.st_dev ||
      through.st_ino != folder.st_ino) {
    throw PublishError(dataPath + " does not lead to " + layout_.ReleasePath(release) + " after the rename");
  }
}

std::vector<std::string> ReleaseStore::Prune(unsigned keep) {
  std::vector<std::string> history = History();
  std::set<std::string> kept;
  // Starts at the newest keep entries: five entries with a keep of 3 start at index 2. A shorter
  // history is kept whole, and the test avoids an unsigned subtraction below zero.
  for (std::size_t i = history.size() > keep ? history.size() - keep : 0; i < history.size(); ++i) {
    kept.insert(history[i]);
  }
  if (live_.kind == LiveData::Kind::Release) {
    kept.insert(live_.release);
    // Kept even with a keep of 1, so that a rollback still has somewhere to go.
    if (const auto before = ReleaseBefore(live_.release)) kept.insert(*before);
  }
  std::vector<std::string> removed;
  // Goes through the folders, not the history, so releases missing from the history are removed
  // too.
  for (const std::string& name : Releases()) {
    if (!kept.contains(name)) removed.push_back(name);
  }
  if (removed.empty()) return removed;
  // Out of the history first, then out of the releases by a rename: a
  // half-removed folder is never a release that a rollback could reach.
  std::erase_if(history, [&](const std::string& name) { return !kept.contains(name); });
  WriteHistory(releases_.Get(), layout_.ReleasesPath(), history, GivenOwner());
  for (const std::string& name : removed) {
    const std::string removing = kRemovingPrefix + name;
    if (renameat2(releases_.Get(), name.c_str(), releases_.Get(), removing.c_str(), RENAME_NOREPLACE) != 0) {
      ThrowSystemError("cannot rename " + layout_.ReleasePath(name) + " to " + removing, errno);
    }
    // The new name reaches the disk before any file is deleted. After a crash the next Prepare
    // finds the prefix and finishes the removal.
    Sync(releases_.Get(), layout_.ReleasesPath());
    // A folder that cannot be deleted leaves a notice, and its name is still returned as removed:
    // it is no longer a release.
    ClearLeftover(removing);
  }
  Sync(releases_.Get(), layout_.ReleasesPath());
  return removed;
}

// Reads from whatever is live, by the state in live_. Absent data gives nullopt, the same answer
// as a missing file.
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
  // Opened afresh from parent_ instead of using releases_, so this also works before Prepare. Each
  // level is opened without following links.
  const UniqueFd releases = OpenFolder(parent_.Get(), layout_.releases, layout_.ReleasesPath());
  const UniqueFd folder = OpenFolder(releases.Get(), release, path);
  return FirstLine(folder.Get(), file, path + "/" + file);
}

}  // namespace publish
