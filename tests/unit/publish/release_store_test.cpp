/*
 * Runs ReleaseStore on real folders in a scratch site. The usual path is to construct the store,
 * which refuses a layout it cannot use, then Prepare, CopyIn to build a release from a
 * SourceFolder, and GoLive to point the marvio link at it. RollBack and Prune then work from the
 * order in which releases went live. From Prepare on a store keeps other stores from preparing, so
 * the Publish helper uses one of its own and lets it go before the test opens the next.
 */
#include "publish/release_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "publish/publish_error.h"
#include "publish/source_folder.h"
#include "scratch_site.h"

namespace publish {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A fixed moment, so that names are the same on every run; tests add milliseconds to tell releases
// apart.
const Clock::time_point kStart = Clock::from_time_t(1797433026);

// A source folder of slides in the scratch site, written with this text.
std::vector<std::string> WriteSource(const ScratchSite& site, const std::string& folder, const std::string& text) {
  // Each file carries the text, so reading any one of them tells which set it came from: "b" gives
  // "b 1" in 1.jpg.
  site.Write(folder + "/time.cfg", text + "\n");
  site.Write(folder + "/1.jpg", text + " 1");
  site.Write(folder + "/2.jpg", text + " 2");
  return {"time.cfg", "1.jpg", "2.jpg"};
}

// The names in the releases folder.
std::set<std::string> ReleasesFolder(const ScratchSite& site) {
  std::set<std::string> names;
  // The iterator skips only "." and "..", so .lock, .history and temporary dot folders are in the
  // result as well.
  for (const auto& entry : fs::directory_iterator(site / "marvio.releases")) names.insert(entry.path().filename());
  return names;
}

// One publish as the program does it; returns the new release.
std::string Publish(const ScratchSite& site, const std::string& folder, Clock::time_point now) {
  // The folder's name doubles as the text of its files: after publishing "a", marvio/1.jpg reads
  // "a 1".
  ReleaseStore store(site.Layout());
  store.Prepare(now);
  const std::vector<std::string> files = WriteSource(site, folder, folder);
  const SourceFolder source(site / folder, std::nullopt, geteuid());
  const std::string release = store.CopyIn(source, files, now).value();
  store.GoLive(release);
  return release;
}

TEST(ReleaseStore, APlainDataFolderBecomesTheFirstReleaseBeforeTheNewOne) {
  ScratchSite site;
  site.Write("marvio/1.jpg", "old 1");
  site.Write("marvio/extra/kept.txt", "kept as it was");
  ReleaseStore store(site.Layout());
  // Everything below depends on starting from a real folder and not a link, so the test stops here
  // if that is not recognised.
  ASSERT_EQ(store.Live().kind, LiveData::Kind::PlainFolder);
  store.Prepare(kStart);
  WriteSource(site, "src", "new");
  const SourceFolder source(site / "src", std::nullopt, geteuid());
  const std::string release = store.CopyIn(source, {"time.cfg", "1.jpg", "2.jpg"}, kStart).value();
  store.GoLive(release);

  // The link is relative to the site's folder, not an absolute path.
  EXPECT_EQ(site.LinkOf("marvio"), "marvio.releases/" + release);
  EXPECT_EQ(site.Read("marvio/1.jpg"), "new 1");
  ASSERT_TRUE(store.FirstRelease());
  // Both releases are made with the same kStart, yet the old folder must get the smaller name, so
  // that order by name agrees with the order the sets were live.
  EXPECT_LT(*store.FirstRelease(), release);
  EXPECT_EQ(site.Read("marvio.releases/" + *store.FirstRelease() + "/1.jpg"), "old 1");
  // The old folder is kept with all its contents, including files that are no slides and sit in
  // subfolders.
  EXPECT_EQ(site.Read("marvio.releases/" + *store.FirstRelease() + "/extra/kept.txt"), "kept as it was");
  EXPECT_EQ(store.ReleaseBefore(release), store.FirstRelease());
  // Nothing temporary is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(site / ""), {}), 3);  // marvio, marvio.releases, src
  EXPECT_EQ(ReleasesFolder(site), (std::set<std::string>{".history", ".lock", release, *store.FirstRelease()}));
}

TEST(ReleaseStore, NoDataFolderYetGetsTheLinkAndEachPublishReplacesIt) {
  ScratchSite site;
  const std::string first = Publish(site, "a", kStart);
  EXPECT_EQ(site.Read("marvio/1.jpg"), "a 1");
  const std::string second = Publish(site, "b", kStart + milliseconds(5));
  EXPECT_EQ(site.LinkOf("marvio"), "marvio.releases/" + second);
  EXPECT_EQ(site.Read("marvio/time.cfg"), "b\n");
  ReleaseStore store(site.Layout());
  EXPECT_EQ(store.Live().release, second);
  EXPECT_EQ(store.ReleaseBefore(second), first);
  // The file holds "b\n"; the line comes back without its end.
  EXPECT_EQ(store.LiveFirstLine("time.cfg"), "b");
  EXPECT_EQ(store.ReleaseFirstLine(first, "time.cfg"), "a");
}

TEST(ReleaseStore, LinksItDidNotMakeAreRefused) {
  struct Case {
    const char* what;
    std::function<void(const ScratchSite&)> make;
  };
  // Each case breaks one condition and leaves the rest plausible. The link through
  // marvio.releases/../x, for example, has the right beginning but climbs out of the folder again.
  const Case cases[] = {
      {"a link elsewhere", [](const ScratchSite& s) { fs::create_directory_symlink("/etc", s / "marvio"); }},
      {"a link to the releases folder's parent",
       [](const ScratchSite& s) { fs::create_directory_symlink("marvio.releases/../x", s / "marvio"); }},
      {"an absolute link to a release",
       [](const ScratchSite& s) {
         // The release exists and its name is valid; only the absolute form of the link makes it
         // unacceptable.
         fs::create_directories(s / "marvio.releases/20261216T145706.123Z");
         fs::create_directory_symlink(s / "marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a release that is itself a link",
       [](const ScratchSite& s) {
         fs::create_directories(s / "marvio.releases");
         // Here the live link has the right form, and the release it names leads out to /etc.
         fs::create_directory_symlink("/etc", s / "marvio.releases/20261216T145706.123Z");
         fs::create_directory_symlink("marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a releases folder that is a link",
       [](const ScratchSite& s) {
         fs::create_directories(s / "elsewhere/20261216T145706.123Z");
         // The live link and the release name are both in order; the folder between them is what
         // leads elsewhere.
         fs::create_directory_symlink(s / "elsewhere", s / "marvio.releases");
         fs::create_directory_symlink("marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a file", [](const ScratchSite& s) { s.Write("marvio", "x"); }},
  };
  for (const Case& c : cases) {
    // A fresh site for each case, so that nothing an earlier one made can cause the refusal.
    ScratchSite site;
    c.make(site);
    EXPECT_THROW(ReleaseStore{site.Layout()}, PublishError) << c.what;
  }
}

TEST(ReleaseStore, AFailedCopyLeavesNoReleaseAndNothingTemporary) {
  ScratchSite site;
  Publish(site, "a", kStart);
  ReleaseStore store(site.Layout());
  store.Prepare(kStart + milliseconds(5));
  WriteSource(site, "b", "b");
  const SourceFolder source(site / "b", std::nullopt, geteuid());
  // WriteSource makes no 3.jpg, while 1.jpg is there to be copied, so the failure comes partway
  // through the list.
  EXPECT_THROW(store.CopyIn(source, {"1.jpg", "3.jpg"}, kStart + milliseconds(5)), PublishError);
  EXPECT_EQ(store.Releases().size(), 1u);
  EXPECT_EQ(ReleasesFolder(site).size(), 3u);  // the release, .lock, .history
  EXPECT_EQ(site.Read("marvio/1.jpg"), "a 1");
}

TEST(ReleaseStore, WhatAnInterruptedRunLeftIsClearedBeforeTheNext) {
  ScratchSite site;
  const std::string release = Publish(site, "a", kStart);
  // The two things a run can leave when it is cut off: a half-filled incoming folder, and a new
  // link that has not yet taken the place of marvio.
  site.Write("marvio.releases/.incoming-20261216T150000.000Z/1.jpg", "half");
  fs::create_directory_symlink("marvio.releases/" + release, site / ".marvio.new-link");
  Publish(site, "b", kStart + milliseconds(5));
  EXPECT_FALSE(fs::exists(site / "marvio.releases/.incoming-20261216T150000.000Z"));
  // is_symlink looks at the link itself, where exists would follow it and also report false for a
  // link whose target is gone.
  EXPECT_FALSE(fs::is_symlink(site / ".marvio.new-link"));
}

TEST(ReleaseStore, PruningKeepsTheNewestAndAlwaysTheLiveOneAndTheOneBeforeIt) {
  ScratchSite site;
  std::vector<std::string> made;
  for (int i = 0; i < 5; ++i) made.push_back(Publish(site, "s" + std::to_string(i), kStart + milliseconds(i)));
  ReleaseStore store(site.Layout());
  store.Prepare(kStart);
  // Prune returns what it removed, oldest first. Of five releases the last two stay, here the live
  // one and the one before it.
  EXPECT_EQ(store.Prune(2), (std::vector<std::string>{made[0], made[1], made[2]}));
  // A keep of 1 would leave only made[4], but then RollBack would have nothing to return to.
  EXPECT_EQ(store.Prune(1), (std::vector<std::string>{}));  // the one before the live one stays
  EXPECT_EQ(store.Releases(), (std::vector<std::string>{made[3], made[4]}));
}

// Publish A, B, C; roll back to B; publish D with keep 2; roll back: B
// comes back, not C, the set that was rolled away from.
TEST(ReleaseStore, RollbackAndPruneFollowTheOrderTheSetsWentLive) {
  ScratchSite site;
  const std::string a = Publish(site, "a", kStart);
  const std::string b = Publish(site, "b", kStart + milliseconds(1));
  const std::string c = Publish(site, "c", kStart + milliseconds(2));
  {
    // The block ends this store before Publish prepares its own, which would otherwise be refused.
    ReleaseStore store(site.Layout());
    store.Prepare(kStart);
    EXPECT_EQ(store.RollBack(), b);
  }
  const std::string d = Publish(site, "d", kStart + milliseconds(3));
  {
    ReleaseStore store(site.Layout());
    store.Prepare(kStart);
    // Rolling back from c to b took c out of the history, so d follows b directly.
    EXPECT_EQ(store.History(), (std::vector<std::string>{a, b, d}));
    // c goes although its name is newer than b's: what counts is the order of going live, and c is
    // no longer part of it.
    EXPECT_EQ(store.Prune(2), (std::vector<std::string>{a, c}));
  }
  ReleaseStore store(site.Layout());
  store.Prepare(kStart);
  // From d the way back leads to b. The prune removed a, so a second rollback finds no release to
  // go to.
  EXPECT_EQ(store.RollBack(), b);
  EXPECT_EQ(site.Read("marvio/1.jpg"), "b 1");
  EXPECT_THROW(store.RollBack(), PublishError);  // nothing was live before b that still exists
}

TEST(ReleaseStore, OnePublishAtATime) {
  ScratchSite site;
  Publish(site, "a", kStart);
  ReleaseStore first(site.Layout());
  first.Prepare(kStart);
  // A second store may be constructed and can look at the site; it is refused only when it tries
  // to Prepare while the first is still alive.
  ReleaseStore second(site.Layout());
  EXPECT_THROW(second.Prepare(kStart), PublishError);
}

}  // namespace
}  // namespace publish
