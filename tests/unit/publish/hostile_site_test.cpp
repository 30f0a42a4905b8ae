// What the owner of the slides, or any other local user, can put in the
// publisher's way; none of it may block root's publish or rollback, make it
// wait, or put a broken set live.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "publish/publish_error.h"
#include "publish/release_store.h"
#include "publish/tree_removal.h"
#include "scratch_site.h"

namespace publish {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Fixed, so that release names do not depend on when the tests run. Tests add milliseconds, the
// finest step a name can show, to give each publish its own.
const Clock::time_point kStart = Clock::from_time_t(1797433026);
constexpr uid_t kNobody = 65534;

// Fails the test, instead of hanging it, when a step waits for good.
class NoWaiting {
 public:
  // SIGALRM is not handled here, so after 20 seconds it ends the whole test program, not just the
  // one test. The destructor cancels the alarm so that it cannot hit a later test.
  NoWaiting() { alarm(20); }
  ~NoWaiting() { alarm(0); }
  NoWaiting(const NoWaiting&) = delete;
  NoWaiting& operator=(const NoWaiting&) = delete;
};

std::string Publish(const ScratchSite& site, const std::string& folder, Clock::time_point now, unsigned keep = 3) {
  site.Write(folder + "/time.cfg", folder + "\n");
  site.Write(folder + "/1.jpg", folder + " 1");
  ReleaseStore store(site.Layout());
  store.Prepare(now);
  const SourceFolder source(site / folder, std::nullopt, geteuid());
  const std::string release = store.CopyIn(source, {"time.cfg", "1.jpg"}, now).value();
  store.GoLive(release);
  store.Prune(keep);
  return release;
}

// A chain of `depth` nested folders at dirFd/name.
void MakeDeepTree(const std::string& path, int depth) {
  fs::create_directories(path);
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  // Goes down by descriptor, one level at a time: 25000 levels of "d/" would make a path of 50000
  // bytes, far over what a single open accepts. Closing each parent keeps the number of open
  // descriptors constant.
  for (int i = 0; i < depth && fd >= 0; ++i) {
    mkdirat(fd, "d", 0755);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  // A failed step leaves fd negative and ends the loop early. The ASSERT returns from this helper
  // only; the calling test goes on.
  ASSERT_GE(fd, 0);
  close(fd);
}

// A file system of its own over a folder, dropped whole with the object: a
// tree thousands of folders deep takes minutes to remove entry by entry.
class ScratchFileSystem {
 public:
  explicit ScratchFileSystem(std::string path) : path_(std::move(path)) {
    // Mounting needs privileges, so a failure is only recorded and the test asks Mounted(). The
    // new file system hides whatever the folder held before.
    mounted_ = mount("vitrana-publish-test", path_.c_str(), "tmpfs", 0, "mode=0700") == 0;
  }
  ~ScratchFileSystem() {
    // MNT_DETACH takes the mount out of the tree at once, even if something in it is still open.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(HostileSite, APipeAtTheLiveIntervalMakesNothingWait) {
  ScratchSite site;
  const std::string live = Publish(site, "a", kStart);
  fs::remove(site / ("marvio.releases/" + live + "/time.cfg"));
  // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
  // does here.
  ASSERT_EQ(mkfifo((site / ("marvio.releases/" + live + "/time.cfg")).c_str(), 0644), 0);
  const NoWaiting guard;
  ReleaseStore store(site.Layout());
  EXPECT_EQ(store.LiveFirstLine("time.cfg"), std::nullopt);
  Publish(site, "b", kStart + milliseconds(1));
  ReleaseStore again(site.Layout());
  again.Prepare(kStart);
  // The release with the pipe in it is the one to come back: a file that cannot be read must not
  // stop a rollback to it.
  EXPECT_EQ(again.RollBack(), live);
  EXPECT_EQ(again.LiveFirstLine("time.cfg"), std::nullopt);
}

TEST(HostileSite, ASlideSwappedForAPipeIsRefusedWithoutWaiting) {
  ScratchSite site;
  site.Write("src/1.jpg", "x");
  // The pipe is second in the list, so 1.jpg comes before it and the refusal meets a copy already
  // under way. The last check shows that no half-made release remains.
  ASSERT_EQ(mkfifo((site / "src/2.jpg").c_str(), 0644), 0);
  const NoWaiting guard;
  ReleaseStore store(site.Layout());
  store.Prepare(kStart);
  const SourceFolder source(site / "src", std::nullopt, geteuid());
  // The selection saw a file there; the copy finds the pipe.
  try {
    store.CopyIn(source, {"1.jpg", "2.jpg"}, kStart);
    ADD_FAILURE() << "a pipe was copied";
  } catch (const PublishError& error) {
    EXPECT_NE(std::string(error.what()).find("is no longer a plain file"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(store.Releases().empty());
}

TEST(HostileSite, AnotherUsersLockOnTheReleasesFolderHoldsNothingUp) {
  ScratchSite site;
  // Lets the other user reach the releases folder; otherwise its attempts would fail at the parent
  // and prove nothing.
  chmod((site / "").c_str(), 0755);
  Publish(site, "a", kStart);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Every lock this user can take there, held until killed.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    flock(open((site / "marvio.releases").c_str(), O_RDONLY | O_DIRECTORY), LOCK_EX | LOCK_NB);
    // flock works on a descriptor opened for reading too, so merely being able to open the lock
    // file would let this user hold the publisher up.
    const bool lockFileOpens = open((site / "marvio.releases/.lock").c_str(), O_RDONLY) >= 0;
    const char said = lockFileOpens ? 'y' : 'n';
    if (write(ready[1], &said, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char said = 0;
  // Waits until the child has made its attempts, so that Prepare really runs against the held
  // lock.
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  EXPECT_EQ(said, 'n') << "another user opened the lock file";
  ReleaseStore store(site.Layout());
  EXPECT_NO_THROW(store.Prepare(kStart));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(HostileSite, AReleaseNameFromTheFarFutureIsNotFollowed) {
  ScratchSite site;
  Publish(site, "a", kStart);
  fs::create_directory(site / "marvio.releases/22620411T234716.854Z");  // the clock type's last millisecond
  const std::string next = Publish(site, "b", kStart + milliseconds(1));
  // The next name is normally one millisecond past the newest, which here would overflow the clock
  // type. The odd folder must therefore not count, and the name comes from the given time alone.
  EXPECT_EQ(next, ReleaseName(kStart + milliseconds(1)));
  fs::remove(site / "marvio.releases/22620411T234716.854Z");
  ReleaseStore store(site.Layout());
  EXPECT_EQ(store.Live().release, next);
  store.Prepare(kStart);
  EXPECT_NO_THROW(store.RollBack());
}

TEST(HostileSite, ADeepTreeInAnOldReleaseOrALeftoverIsSetAsideNotFollowedDown) {
  if (std::getenv("VITRANA_SANDBOX") == nullptr) GTEST_SKIP() << "mounts a file system: run it in scripts/sandbox";
  ScratchSite site;
  // Declared after the site, so it is unmounted before the site is destroyed.
  const ScratchFileSystem scratch(site / "");
  ASSERT_TRUE(scratch.Mounted()) << std::strerror(errno);
  const std::string old = Publish(site, "a", kStart);
  MakeDeepTree(site / ("marvio.releases/" + old + "/deep"), 25000);
  MakeDeepTree(site / "marvio.releases/.incoming-x", 25000);
  // This publish meets the deep leftover in Prepare; the default keep of 3 still spares the old
  // release.
  Publish(site, "b", kStart + milliseconds(1));
  Publish(site, "c", kStart + milliseconds(2), 1);  // prunes the deep one
  ReleaseStore store(site.Layout());
  EXPECT_EQ(store.Releases().size(), 2u);
  store.Prepare(kStart);
  EXPECT_EQ(store.Notices().size(), 2u);  // both deep trees, told and left under names of no release
  EXPECT_NO_THROW(store.RollBack());
}

TEST(HostileSite, JunkAtLeftoverAndReleaseNamesBlocksNothing) {
  ScratchSite site;
  const std::string a = Publish(site, "a", kStart);
  const std::string b = Publish(site, "b", kStart + milliseconds(1));
  Publish(site, "c", kStart + milliseconds(2));
  site.Write("marvio.releases/.incoming-x", "a file where a folder was");
  fs::remove_all(site / ("marvio.releases/" + a));
  // A removal that followed this link would empty /etc, which the check on /etc/passwd below would
  // show.
  fs::create_directory_symlink("/etc", site / ("marvio.releases/" + a));
  Publish(site, "d", kStart + milliseconds(3), 1);
  EXPECT_FALSE(fs::exists(site / "marvio.releases/.incoming-x"));
  EXPECT_TRUE(fs::exists("/etc/passwd"));
  ReleaseStore store(site.Layout());
  // With keep 1 the live d stays and so does c, the one before it, while b goes.
  EXPECT_EQ(store.ReleaseBefore(store.Live().release),
            std::optional<std::string>(ReleaseName(kStart + milliseconds(2))));
  EXPECT_FALSE(fs::exists(site / ("marvio.releases/" + b)));
}

TEST(HostileSite, AFileOverTheBoundIsNotCopied) {
  ScratchSite site;
  site.Write("src/1.jpg", std::string(11, 'x'));
  ReleaseStore store(site.Layout());
  store.Prepare(kStart);
  const SourceFolder source(site / "src", std::nullopt, geteuid());
  // The file has 11 bytes against a bound of 10, so it is one byte too long.
  EXPECT_THROW(store.CopyIn(source, {"1.jpg"}, kStart, {}, 10), PublishError);
  EXPECT_TRUE(store.Releases().empty());
}

TEST(HostileSite, ARootFolderMovedToTheDataFolderByTheParentsOwnerIsNotTakenOver) {
  ScratchSite site;
  fs::create_directories(site / "marvio");
  // Whoever owns the parent can rename any folder to marvio, so a data folder with a different
  // owner than its parent is refused. Once both belong to the same user, the store accepts it.
  // Giving folders away like this needs root.
  ASSERT_EQ(chown((site / "").c_str(), kNobody, kNobody), 0);
  EXPECT_THROW(ReleaseStore{site.Layout()}, PublishError);
  ASSERT_EQ(chown((site / "marvio").c_str(), kNobody, kNobody), 0);
  EXPECT_NO_THROW(ReleaseStore{site.Layout()});
}

TEST(TreeRemoval, RemovesFilesLinksAndFoldersAndStopsAtTheDepthBound) {
  ScratchSite site;
  site.Write("t/a/b/c.jpg", "x");
  // The link itself has to go, not what it points to.
  fs::create_directory_symlink("/etc", site / "t/a/etc");
  const int parent = open((site / "").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_TRUE(RemoveTree(parent, "t", "t"));
  EXPECT_FALSE(fs::exists(site / "t"));
  EXPECT_TRUE(fs::exists("/etc/passwd"));
  MakeDeepTree(site / "deep", 10);
  // Ten levels exceed the bound of 5, so the call reports false. The next call, with room for 20,
  // still finishes the job on what the first one left.
  EXPECT_FALSE(RemoveTree(parent, "deep", "deep", 5));
  EXPECT_TRUE(RemoveTree(parent, "deep", "deep", 20));
  EXPECT_FALSE(fs::exists(site / "deep"));
  close(parent);
}

}  // namespace
}  // namespace publish
