#pragma once
// The data folder as a link into a folder of releases beside it:
//
//   /opt/marvio -> marvio.releases/20261216T145706.123Z
//   /opt/marvio.releases/20261216T145706.123Z/{time.cfg,1.jpg,...}
//
// Everything happens through descriptors of the parent folder and of the
// releases folder, and no link is followed but the data folder's own link,
// and that one only when it has exactly the form this store writes.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "publish/file_copy.h"
#include "publish/release_name.h"
#include "publish/source_folder.h"
#include "runtime/unique_fd.h"
#include "show/fixed_paths.h"

namespace publish {

struct SiteLayout {
  std::string parent = kDataParent;
  std::string data = kDataFolderName;
  std::string releases = kReleasesFolderName;

  std::string DataPath() const { return parent + "/" + data; }
  std::string ReleasesPath() const { return parent + "/" + releases; }
  std::string ReleasePath(const std::string& name) const { return ReleasesPath() + "/" + name; }
};

struct LiveData {
  enum class Kind { Absent, PlainFolder, Release };
  Kind kind = Kind::Absent;
  std::string release;  // for Kind::Release
  // Who owns the live slides (the plain folder, the live release, else the
  // releases folder, else root).
  uid_t owner = 0;
  gid_t group = 0;
};

class ReleaseStore {
 public:
  // Opens the parent and looks at the data folder; a data folder that is a
  // link of another form, or anything but a folder, is refused.
  explicit ReleaseStore(SiteLayout layout);

  const SiteLayout& Layout() const { return layout_; }
  const LiveData& Live() const { return live_; }

  // Before any change: makes the releases folder when there is none, holds
  // its lock for this store's life (one publish at a time; the lock file
  // opens for root and the slides' owner only), and clears what an
  // interrupted run left behind, as far as it can without being held up.
  void Prepare(Clock::time_point now);
  // After a failure: the releases folder goes again if Prepare made it and
  // it holds nothing but its lock.
  void Abandon();
  // What Prepare, CopyIn or Prune could not clear, one line each.
  const std::vector<std::string>& Notices() const { return notices_; }

  // The releases (folders with a release name), sorted by name.
  std::vector<std::string> Releases() const;
  // The releases in the order they went live, oldest first, the live one
  // last: the recorded history, without what no longer exists.
  std::vector<std::string> History() const;
  // The release that was live before this one.
  std::optional<std::string> ReleaseBefore(const std::string& release) const;

  // Copies these files of the source into a new folder under a temporary
  // name, at most `limit` bytes each, and syncs it; `accept` (when given)
  // then judges the copy by its path, exactly the bytes that will go live.
  // An accepted copy is renamed to a new release name, which is returned;
  // a refused one, or one that failed, goes.
  std::optional<std::string> CopyIn(const SourceFolder& source, const std::vector<std::string>& files,
                                    Clock::time_point now,
                                    const std::function<bool(const std::string& path)>& accept = {},
                                    std::uint64_t limit = kLargestSourceFile);

  // Points the data folder at this release by renaming a new link over it,
  // and records it at the end of the history. A plain data folder is
  // swapped with the new link in one step, which puts it among the
  // releases as the first release.
  void GoLive(const std::string& release);
  // The release that the plain data folder became, after GoLive.
  const std::optional<std::string>& FirstRelease() const { return firstRelease_; }
  // Goes back to the release before the live one in the history, which
  // forgets the live one; returns it.
  std::string RollBack();

  // Removes all releases but the newest `keep` of the history, never the
  // live one nor the one before it. Each is renamed out of the releases
  // before it is removed. Returns the removed names.
  std::vector<std::string> Prune(unsigned keep);

  // The first line of a file in the live data or in a release (nullopt
  // when there is no such file).
  std::optional<std::string> LiveFirstLine(const std::string& file) const;
  std::optional<std::string> ReleaseFirstLine(const std::string& release, const std::string& file) const;

 private:
  void Inspect();
  std::string LinkTarget(const std::string& release) const;
  std::string TempLinkName() const { return "." + layout_.data + ".new-link"; }
  std::optional<FileOwner> GivenOwner() const;
  void Lock();
  void ClearLeftovers(Clock::time_point now);
  void ClearLeftover(const std::string& name);
  std::string NewReleaseName(Clock::time_point now) const;
  void PointAt(const std::string& release);
  void SwapInOverPlainFolder(const std::string& release);
  void VerifyLive(const std::string& release) const;

  SiteLayout layout_;
  UniqueFd parent_;
  UniqueFd releases_;
  UniqueFd lock_;
  bool madeReleases_ = false;
  LiveData live_;
  std::optional<std::string> firstRelease_;
  std::vector<std::string> notices_;
};

}  // namespace publish
