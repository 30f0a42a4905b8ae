// vitrana-publish on a screen: a whole slide set goes live while the show
// runs, and the show sees either the old set or the new one at every tick,
// never a box; a rollback likewise; a folder the show would not run, a user
// who may not publish, a link it did not make and a full disk all leave the
// data folder exactly as it was.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSlides = 3;
constexpr uid_t kNobody = 65534;

class Publish : public SandboxedTest {};

struct PublishRun {
  std::optional<int> status;
  std::string out, err;
};

ChildOptions PublishCommand(std::vector<std::string> args, std::optional<uid_t> uid = {}) {
  args.insert(args.begin(), VITRANA_PUBLISH);
  ChildOptions options{.argv = args, .env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8"}};
  if (uid) {
    options.uid = uid;
    options.gid = *uid;
  }
  return options;
}

PublishRun RunPublish(std::vector<std::string> args, std::optional<uid_t> uid = {}) {
  ChildProcess child(PublishCommand(std::move(args), uid));
  PublishRun run;
  run.status = child.Wait(60s);
  run.out = child.Stdout();
  run.err = child.Stderr();
  return run;
}

std::string Describe(const PublishRun& run) {
  return "status " + (run.status ? std::to_string(*run.status) : std::string("none")) + "\nstdout:\n" + run.out +
         "stderr:\n" + run.err;
}

// A source folder of solid slides in the given palette colours (first is
// slide 1) and an interval file.
std::string WriteSource(const std::string& name, const std::vector<int>& colours, const std::string& interval) {
  const std::string folder = PrivateHome() + "/" + name;
  fs::create_directories(folder);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    WriteJpeg(folder + "/" + std::to_string(i + 1) + ".jpg", RgbImage(kWidth, kHeight, SlideColour(colours[i])));
  }
  WriteFile(folder + "/time.cfg", interval);
  return folder;
}

// Everything under /opt that publishing may touch: each path's kind, size,
// owner and link target.
std::map<std::string, std::string> SnapshotOpt() {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator("/opt")) {
    const std::string path = entry.path().string();
    if (path.find("marvio") == std::string::npos) continue;
    struct stat info {};
    lstat(path.c_str(), &info);
    std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
    if (entry.is_symlink()) {
      what += "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      what += std::to_string(entry.file_size());
    }
    seen[path] = what;
  }
  return seen;
}

// Slide colours 1..3 are set A, 4..6 set B. Every slide seen must be whole
// and of one of the sets, and the sets must come in this order.
void ExpectOneSetAtATime(const std::vector<SlideEvent>& events, const std::vector<int>& setsInOrder) {
  std::vector<int> sets;
  for (const int slide : Slides(events)) {
    ASSERT_NE(slide, 0) << "a slide of neither set\n" << Describe(events);
    const int set = (slide - 1) / kSlides;
    if (sets.empty() || sets.back() != set) sets.push_back(set);
  }
  EXPECT_EQ(sets, setsInOrder) << Describe(events);
}

TEST_F(Publish, ANewSetAndTheRollbackGoLiveWhileTheShowRuns) {
  // The show starts on a plain data folder: the first publish makes it the
  // first release.
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  const std::string setB = WriteSource("b", {4, 5, 6}, "150\n");
  XServer x({.width = kWidth, .height = kHeight});
  Program program(x);
  ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();

  std::optional<ChildProcess> publish, rollback;
  const auto events = WatchSlides(x, SlidePalette(), 36, 30s, [&](const std::vector<SlideEvent>& seen) {
    if (seen.size() == 8) publish.emplace(PublishCommand({setB}));
    if (seen.size() == 24) {
      ASSERT_EQ(publish->Wait(30s), 0) << publish->Describe() << publish->Stdout();
      rollback.emplace(PublishCommand({"--rollback"}));
    }
  });
  ASSERT_TRUE(rollback) << Describe(events);
  ASSERT_EQ(rollback->Wait(30s), 0) << rollback->Describe() << rollback->Stdout();
  ASSERT_GE(events.size(), 36u) << Describe(events);
  ExpectOneSetAtATime(events, {0, 1, 0});
  EXPECT_TRUE(program.Running()) << program.Describe();
  EXPECT_EQ(program.Stderr().find("vitrana: "), std::string::npos) << "an error box: " << program.Stderr();

  EXPECT_NE(publish->Stdout().find("the slides that were live are kept as /opt/marvio.releases/"), std::string::npos)
      << publish->Stdout();
  // The rollback went to the first release: the folder that was live.
  EXPECT_TRUE(fs::is_symlink(kDataDir));
  EXPECT_EQ(std::distance(fs::directory_iterator("/opt/marvio.releases"), {}), 2);
  TapKey(x.display(), XK_Return);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

TEST_F(Publish, RefusalsChangeNothing) {
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  const std::string good = WriteSource("good", {4, 5, 6}, "150\n");
  ASSERT_EQ(RunPublish({good}).status, 0);
  const std::string bad = WriteSource("bad", {4, 5, 6}, "150\n");
  WriteFile(bad + "/2.jpg", "not a picture");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<uid_t> uid;
    std::string message;
  };
  const Case cases[] = {
      {"a slide the show cannot load", {bad}, {}, "refused: the show would not run " + bad},
      {"a user who owns nothing here", {good}, kNobody, "only root or the owner of /opt/marvio (root)"},
      {"a rollback by that user", {"--rollback"}, kNobody, "only root or the owner of /opt/marvio (root)"},
      {"a source that is not there", {PrivateHome() + "/none"}, {}, "cannot open the folder"},
      {"a time.cfg restart with nobody's show to restart", {"--restart", good}, {}, "belongs to root"},
  };
  for (const Case& c : cases) {
    const auto before = SnapshotOpt();
    const PublishRun run = RunPublish(c.args, c.uid);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << Describe(run);
    EXPECT_EQ(SnapshotOpt(), before) << c.what;
  }
  // --force publishes the bad folder all the same.
  const PublishRun forced = RunPublish({"--force", bad});
  EXPECT_EQ(forced.status, 0) << Describe(forced);
  EXPECT_NE(forced.out.find("error box"), std::string::npos) << Describe(forced);
}

TEST_F(Publish, ALinkItDidNotMakeIsLeftAlone) {
  WriteVersionFile("1.2.3\n");
  const std::string elsewhere = WriteSource("elsewhere", {1, 2, 3}, "150\n");
  fs::create_directory_symlink(elsewhere, kDataDir);
  const auto before = SnapshotOpt();
  const PublishRun run = RunPublish({WriteSource("new", {4, 5, 6}, "150\n")});
  EXPECT_EQ(run.status, 1) << Describe(run);
  EXPECT_NE(run.err.find("did not make"), std::string::npos) << Describe(run);
  EXPECT_EQ(SnapshotOpt(), before);
  EXPECT_EQ(fs::read_symlink(kDataDir), elsewhere);
}

TEST_F(Publish, AFullDiskLeavesEverythingAsItWas) {
  // /opt on a small file system of its own, nearly full.
  ASSERT_EQ(mount("vitrana-publish-full", "/opt", "tmpfs", 0, "size=2m,mode=0755"), 0) << std::strerror(errno);
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  const std::string source = WriteSource("big", {4, 5, 6}, "150\n");
  struct statvfs space {};
  ASSERT_EQ(statvfs("/opt", &space), 0);
  const std::uintmax_t free = space.f_bavail * space.f_frsize;
  const std::uintmax_t needed = fs::file_size(source + "/1.jpg") * 3;
  ASSERT_GT(free, needed);
  WriteFile("/opt/filler", std::string(free - needed / 2, 'x'));

  const auto before = SnapshotOpt();
  const PublishRun run = RunPublish({source});
  EXPECT_EQ(run.status, 1) << Describe(run);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << Describe(run);
  EXPECT_EQ(SnapshotOpt(), before);
  EXPECT_FALSE(fs::exists("/opt/marvio.releases"));
}

TEST_F(Publish, AChangedIntervalIsToldAndRestartRestartsTheOwnersShow) {
  // systemctl is a stand-in in this test's own mount namespace.
  const std::string calls = PrivateHome() + "/systemctl-calls";
  const std::string standIn = PrivateHome() + "/systemctl";
  WriteFile(standIn, "#!/bin/sh\necho \"$@\" >> " + calls + "\n", 0755);
  ASSERT_EQ(mount(standIn.c_str(), "/usr/bin/systemctl", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  ASSERT_EQ(chown(kDataDir, kNobody, kNobody), 0);

  const PublishRun same = RunPublish({WriteSource("same", {4, 5, 6}, "150\n")});
  EXPECT_EQ(same.status, 0) << Describe(same);
  EXPECT_EQ(same.out.find("time.cfg changed"), std::string::npos) << Describe(same);

  const PublishRun changed = RunPublish({"--restart", WriteSource("slower", {4, 5, 6}, "5000\n")});
  EXPECT_EQ(changed.status, 0) << Describe(changed);
  EXPECT_NE(changed.out.find("time.cfg changed (\"150\" -> \"5000\")"), std::string::npos) << Describe(changed);
  std::ifstream recorded(calls);
  std::string line;
  std::getline(recorded, line);
  EXPECT_EQ(line, "--user --machine=nobody@.host restart vitrana.service");
  // The release belongs to the data folder's owner, as the plain folder did.
  struct stat slide {};
  ASSERT_EQ(stat("/opt/marvio/1.jpg", &slide), 0);
  EXPECT_EQ(slide.st_uid, kNobody);
  EXPECT_EQ(slide.st_mode & 07777, 0644u);
}

TEST_F(Publish, TheOwnerOfTheSlidesPublishesWithoutRoot) {
  const std::string calls = PrivateHome() + "/systemctl-calls";
  const std::string standIn = PrivateHome() + "/systemctl";
  WriteFile(standIn, "#!/bin/sh\necho \"$@\" >> " + calls + "\n", 0755);
  ASSERT_EQ(mount(standIn.c_str(), "/usr/bin/systemctl", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  // The owner may write in the data folder's parent on this screen.
  for (const char* path : {"/opt", kDataDir}) ASSERT_EQ(chown(path, kNobody, kNobody), 0) << path;

  const PublishRun run = RunPublish({"--restart", WriteSource("mine", {4, 5, 6}, "150\n")}, kNobody);
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_TRUE(fs::is_symlink(kDataDir));
  struct stat slide {};
  ASSERT_EQ(stat("/opt/marvio/1.jpg", &slide), 0);
  EXPECT_EQ(slide.st_uid, kNobody);
  std::ifstream recorded(calls);
  std::string line;
  std::getline(recorded, line);
  EXPECT_EQ(line, "--user restart vitrana.service");
  const PublishRun back = RunPublish({"--rollback"}, kNobody);
  EXPECT_EQ(back.status, 0) << Describe(back);
}

}  // namespace
}  // namespace e2e
