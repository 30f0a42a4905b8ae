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

// The folders with a release's name (the store keeps its lock and history
// beside them).
std::size_t ReleaseFolders() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/opt/marvio.releases")) {
    count += entry.is_directory() && !entry.path().filename().string().starts_with(".");
  }
  return count;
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
  EXPECT_EQ(ReleaseFolders(), 2u);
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

// A kiosk user's tricks on root's publish: nothing of a file he could not
// read himself is copied or printed, and the data folder stays as it was.
TEST_F(Publish, RootCopiesNothingTheSlidesOwnerCouldNotRead) {
  WriteShow({.interval = "150\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  ASSERT_EQ(chown(kDataDir, kNobody, kNobody), 0);
  // Another user's private slides and a root-only file.
  const std::string victim = WriteSource("victim", {4, 5, 6}, "SECRET-INTERVAL\n");
  ASSERT_EQ(chmod(victim.c_str(), 0700), 0);
  WriteFile(PrivateHome() + "/shadow", "SECRET-FIRST-LINE\n", 0600);
  // The kiosk user's staging folders.
  const std::string staging = PrivateHome() + "/staging";
  fs::create_directories(staging);
  ASSERT_EQ(chown(staging.c_str(), kNobody, kNobody), 0);
  fs::create_directory_symlink(victim, staging + "/lobby");
  const std::string linked = WriteSource("staging/linked", {4, 5, 6}, "150\n");
  fs::remove(linked + "/time.cfg");
  fs::create_symlink(PrivateHome() + "/shadow", linked + "/time.cfg");
  const std::string hardLinked = WriteSource("staging/hard", {4, 5, 6}, "150\n");
  fs::remove(hardLinked + "/3.jpg");
  for (const std::string& folder : {linked, hardLinked}) {
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::directory_iterator(folder)) lchown(entry.path().c_str(), kNobody, kNobody);
  }
  fs::create_hard_link(PrivateHome() + "/shadow", hardLinked + "/3.jpg");
  ASSERT_EQ(chown(PrivateHome().c_str(), 0, 0), 0);

  struct Case {
    const char* what;
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"a link to another user's folder", staging + "/lobby", "Permission denied"},
      {"time.cfg a link to a root-only file", linked, "is a symbolic link"},
      {"a slide hard-linked to a file closed to the owner", hardLinked, "Permission denied"},
  };
  for (const Case& c : cases) {
    const auto before = SnapshotOpt();
    const PublishRun run = RunPublish({c.source});
    EXPECT_EQ(run.status, 1) << c.what << "\n" << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << Describe(run);
    EXPECT_EQ((run.out + run.err).find("SECRET"), std::string::npos) << c.what << "\n" << Describe(run);
    EXPECT_EQ(SnapshotOpt(), before) << c.what;
  }
}

TEST_F(Publish, ControlCharactersInItsOutputAreShownNotSent) {
  WriteShow({.interval = "150\x1b[2J\n", .slides = {SlideColour(1), SlideColour(2), SlideColour(3)}});
  const PublishRun run = RunPublish({WriteSource("new", {4, 5, 6}, "150\n")});
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_NE(run.out.find("(\"150\\x1b[2J\" -> \"150\")"), std::string::npos) << Describe(run);
  EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << Describe(run);
}

// Whether the data folder leads to a whole set: every file of one of the
// sources, byte for byte, and nothing else.
bool LiveIsWhole(const std::vector<std::string>& sources, std::string& seen) {
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  seen.clear();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kDataDir, error)) seen += entry.path().filename().string() + " ";
  for (const std::string& source : sources) {
    bool same = fs::exists(std::string(kDataDir) + "/time.cfg");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
      ++files;
      same = same && read(entry.path()) == read(fs::path(kDataDir) / entry.path().filename());
    }
    std::size_t live = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(kDataDir, error)) ++live;
    if (same && live == files) return true;
  }
  return false;
}

// A crash (SIGKILL) at every file system step of a first publish over a
// plain folder, a publish that prunes, and a rollback leaves the data
// folder leading to a whole set, and the next publish and rollback need no
// hand.
TEST_F(Publish, ACrashAtAnyStepLeavesAWholeSetLiveAndBlocksNothing) {
  WriteVersionFile("1.2.3\n");
  std::vector<std::string> sets;
  for (int i = 0; i < 5; ++i)
    sets.push_back(WriteSource("set" + std::to_string(i), {1, 2}, std::to_string(150 + i) + "\n"));
  // The steps before the one that crashes, from a plain folder holding
  // sets[0].
  const auto setUp = [&](int steps, std::vector<std::string>& next) {
    for (const auto& entry : fs::directory_iterator("/opt")) {
      if (entry.path().filename().string().find("marvio") != std::string::npos) fs::remove_all(entry.path());
    }
    fs::copy(sets[0], kDataDir);
    const std::vector<std::vector<std::string>> run = {{sets[1]}, {sets[2]}, {"--keep", "1", sets[3]}, {"--rollback"}};
    for (int i = 0; i < steps; ++i) ASSERT_EQ(RunPublish(run[static_cast<std::size_t>(i)]).status, 0) << i;
    next = run[static_cast<std::size_t>(steps)];
  };
  const char* calls[] = {"mkdirat", "renameat", "renameat2", "symlinkat", "unlinkat", "fsync", "fchown"};
  int crashes = 0;
  for (int steps : {0, 2, 3}) {
    for (const char* call : calls) {
      for (int when = 1;; ++when) {
        std::vector<std::string> args;
        ASSERT_NO_FATAL_FAILURE(setUp(steps, args));
        ChildOptions options = PublishCommand(args);
        // A sanitized build's leak check cannot work in a traced process
        // (it would fail every run): off here, on in every untraced run.
        options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
        options.argv.insert(options.argv.begin(),
                            {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
                             std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)});
        ChildProcess crashed(options);
        const std::optional<int> status = crashed.Wait(60s);
        ASSERT_TRUE(status) << crashed.Describe();
        if (*status == 0) break;  // the run made fewer such calls
        ++crashes;
        const std::string where = std::string(call) + " #" + std::to_string(when) + " of step " + std::to_string(steps);
        std::string seen;
        EXPECT_TRUE(LiveIsWhole(sets, seen)) << "after a crash at " << where << ": " << seen;
        // Going back twice reaches whole sets only, or nothing.
        for (int back = 0; back < 2; ++back) {
          const PublishRun rollback = RunPublish({"--rollback"});
          if (rollback.status == 1 && (rollback.err.find("no release before") != std::string::npos ||
                                       rollback.err.find("nothing to go back to") != std::string::npos)) {
            break;
          }
          EXPECT_EQ(rollback.status, 0) << "after a crash at " << where << "\n" << Describe(rollback);
          EXPECT_TRUE(LiveIsWhole(sets, seen)) << "rolled back after a crash at " << where << ": " << seen;
        }
        const PublishRun next = RunPublish({sets[4]});
        EXPECT_EQ(next.status, 0) << "after a crash at " << where << "\n" << Describe(next);
        EXPECT_TRUE(LiveIsWhole({sets[4]}, seen)) << where << ": " << seen;
        const PublishRun back = RunPublish({"--rollback"});
        EXPECT_EQ(back.status, 0) << "after a crash at " << where << "\n" << Describe(back);
        EXPECT_TRUE(LiveIsWhole(sets, seen)) << "rolled back after a crash at " << where << ": " << seen;
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(crashes, 30);
}

}  // namespace
}  // namespace e2e
