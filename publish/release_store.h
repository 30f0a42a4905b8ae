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

#include <optional>
#include <string>
#include <vector>

#include "publish/release_name.h"
#include "publish/unique_fd.h"

namespace publish {

struct SiteLayout {
  std::string parent = "/opt";
  std::string data = "marvio";
  std::string releases = "marvio.releases";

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
  // its lock for this store's life (one publish at a time), and clears what
  // an interrupted run left behind.
  void Prepare(Clock::time_point now);
  // After a failure: the releases folder goes again if Prepare made it and
  // it is still empty.
  void Abandon();

  // Sorted oldest first.
  std::vector<std::string> Releases() const;
  std::optional<std::string> ReleaseBefore(const std::string& release) const;

  // Copies these files of the open source folder into a new release,
  // written and synced under a temporary name and then renamed in; the
  // temporary folder goes on any failure. Returns the release's name.
  std::string CopyIn(int sourceFd, const std::string& sourceName, const std::vector<std::string>& files,
                     Clock::time_point now);

  // Points the data folder at this release by renaming a new link over it.
  // A plain data folder is swapped with the new link in one step and then
  // moved into the releases folder as the first release.
  void GoLive(const std::string& release);
  // The release that the plain data folder became, after GoLive.
  const std::optional<std::string>& FirstRelease() const { return firstRelease_; }

  // Removes all but the newest `keep` releases, never the live one nor the
  // one before it. Returns the removed names.
  std::vector<std::string> Prune(unsigned keep);

  // The first line of a file in the live data or in a release (nullopt
  // when there is no such file).
  std::optional<std::string> LiveFirstLine(const std::string& file) const;
  std::optional<std::string> ReleaseFirstLine(const std::string& release, const std::string& file) const;

 private:
  void Inspect();
  std::string LinkTarget(const std::string& release) const;
  std::string TempLinkName() const { return "." + layout_.data + ".new-link"; }
  void ClearLeftovers();
  void SwapInOverPlainFolder();
  void VerifyLive(const std::string& release) const;

  SiteLayout layout_;
  UniqueFd parent_;
  UniqueFd releases_;
  bool madeReleases_ = false;
  LiveData live_;
  std::optional<std::string> firstRelease_;
};

// Removes a folder and what it holds without following any link in it.
void RemoveTree(int dirFd, const std::string& name, const std::string& shownPath);

}  // namespace publish
