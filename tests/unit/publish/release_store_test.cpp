#include "publish/release_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "publish/publish_error.h"
#include "scratch_site.h"

namespace publish {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const Clock::time_point kStart = Clock::from_time_t(1797433026);

// A source folder of slides in the scratch site, written with this text.
std::vector<std::string> WriteSource(const ScratchSite& site, const std::string& folder, const std::string& text) {
  site.Write(folder + "/time.cfg", text + "\n");
  site.Write(folder + "/1.jpg", text + " 1");
  site.Write(folder + "/2.jpg", text + " 2");
  return {"time.cfg", "1.jpg", "2.jpg"};
}

// One publish as the program does it; returns the new release.
std::string Publish(const ScratchSite& site, const std::string& folder, Clock::time_point now) {
  ReleaseStore store(site.Layout());
  store.Prepare(now);
  const std::vector<std::string> files = WriteSource(site, folder, folder);
  const UniqueFd source(open((site / folder).c_str(), O_RDONLY | O_DIRECTORY));
  const std::string release = store.CopyIn(source.Get(), folder, files, now);
  store.GoLive(release);
  return release;
}

TEST(ReleaseStore, APlainDataFolderBecomesTheFirstReleaseBeforeTheNewOne) {
  ScratchSite site;
  site.Write("marvio/1.jpg", "old 1");
  site.Write("marvio/extra/kept.txt", "kept as it was");
  ReleaseStore store(site.Layout());
  ASSERT_EQ(store.Live().kind, LiveData::Kind::PlainFolder);
  store.Prepare(kStart);
  WriteSource(site, "src", "new");
  const UniqueFd source(open((site / "src").c_str(), O_RDONLY | O_DIRECTORY));
  const std::string release = store.CopyIn(source.Get(), "src", {"time.cfg", "1.jpg", "2.jpg"}, kStart);
  store.GoLive(release);

  EXPECT_EQ(site.LinkOf("marvio"), "marvio.releases/" + release);
  EXPECT_EQ(site.Read("marvio/1.jpg"), "new 1");
  ASSERT_TRUE(store.FirstRelease());
  EXPECT_LT(*store.FirstRelease(), release);
  EXPECT_EQ(site.Read("marvio.releases/" + *store.FirstRelease() + "/1.jpg"), "old 1");
  EXPECT_EQ(site.Read("marvio.releases/" + *store.FirstRelease() + "/extra/kept.txt"), "kept as it was");
  EXPECT_EQ(store.ReleaseBefore(release), store.FirstRelease());
  // Nothing temporary is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(site / ""), {}), 3);  // marvio, marvio.releases, src
  EXPECT_EQ(std::distance(fs::directory_iterator(site / "marvio.releases"), {}), 2);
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
  EXPECT_EQ(store.LiveFirstLine("time.cfg"), "b");
  EXPECT_EQ(store.ReleaseFirstLine(first, "time.cfg"), "a");
}

TEST(ReleaseStore, LinksItDidNotMakeAreRefused) {
  struct Case {
    const char* what;
    std::function<void(const ScratchSite&)> make;
  };
  const Case cases[] = {
      {"a link elsewhere", [](const ScratchSite& s) { fs::create_directory_symlink("/etc", s / "marvio"); }},
      {"a link to the releases folder's parent",
       [](const ScratchSite& s) { fs::create_directory_symlink("marvio.releases/../x", s / "marvio"); }},
      {"an absolute link to a release",
       [](const ScratchSite& s) {
         fs::create_directories(s / "marvio.releases/20261216T145706.123Z");
         fs::create_directory_symlink(s / "marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a release that is itself a link",
       [](const ScratchSite& s) {
         fs::create_directories(s / "marvio.releases");
         fs::create_directory_symlink("/etc", s / "marvio.releases/20261216T145706.123Z");
         fs::create_directory_symlink("marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a releases folder that is a link",
       [](const ScratchSite& s) {
         fs::create_directories(s / "elsewhere/20261216T145706.123Z");
         fs::create_directory_symlink(s / "elsewhere", s / "marvio.releases");
         fs::create_directory_symlink("marvio.releases/20261216T145706.123Z", s / "marvio");
       }},
      {"a file", [](const ScratchSite& s) { s.Write("marvio", "x"); }},
  };
  for (const Case& c : cases) {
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
  const UniqueFd source(open((site / "b").c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_THROW(store.CopyIn(source.Get(), "b", {"1.jpg", "3.jpg"}, kStart + milliseconds(5)), PublishError);
  EXPECT_EQ(std::distance(fs::directory_iterator(site / "marvio.releases"), {}), 1);
  EXPECT_EQ(site.Read("marvio/1.jpg"), "a 1");
}

TEST(ReleaseStore, WhatAnInterruptedRunLeftIsClearedBeforeTheNext) {
  ScratchSite site;
  const std::string release = Publish(site, "a", kStart);
  site.Write("marvio.releases/.incoming-20261216T150000.000Z/1.jpg", "half");
  fs::create_directory_symlink("marvio.releases/" + release, site / ".marvio.new-link");
  Publish(site, "b", kStart + milliseconds(5));
  EXPECT_FALSE(fs::exists(site / "marvio.releases/.incoming-20261216T150000.000Z"));
  EXPECT_FALSE(fs::is_symlink(site / ".marvio.new-link"));
}

TEST(ReleaseStore, PruningKeepsTheNewestAndAlwaysTheLiveOneAndTheOneBeforeIt) {
  ScratchSite site;
  std::vector<std::string> made;
  for (int i = 0; i < 5; ++i) made.push_back(Publish(site, "s" + std::to_string(i), kStart + milliseconds(i)));
  {
    ReleaseStore store(site.Layout());
    store.Prepare(kStart);
    EXPECT_EQ(store.Prune(2), (std::vector<std::string>{made[0], made[1], made[2]}));
  }
  // Back to made[3], then prune to one: made[3] is live and made[4] newest.
  for (int i = 5; i < 7; ++i) made.push_back(Publish(site, "s" + std::to_string(i), kStart + milliseconds(i)));
  ReleaseStore store(site.Layout());
  store.Prepare(kStart);
  store.GoLive(made[4]);
  EXPECT_EQ(store.Prune(1), (std::vector<std::string>{made[5]}));
  EXPECT_EQ(store.Releases(), (std::vector<std::string>{made[3], made[4], made[6]}));
  EXPECT_EQ(site.Read("marvio/1.jpg"), "s4 1");
}

TEST(ReleaseStore, OnePublishAtATime) {
  ScratchSite site;
  Publish(site, "a", kStart);
  ReleaseStore first(site.Layout());
  first.Prepare(kStart);
  ReleaseStore second(site.Layout());
  EXPECT_THROW(second.Prepare(kStart), PublishError);
}

}  // namespace
}  // namespace publish
