// A publish puts a slide set live by swapping the data folder's link over
// to it in one step. A slide change tests whether the next slide is there
// and then loads it: a swap to a shorter set between the two must not make
// it load a slide that set lacks. Here the link goes back and forth
// between a set of three slides and one of two as fast as it can, while
// the show changes slides every 20 ms: each change reads one set or the
// other, never a box.

#include <atomic>
#include <filesystem>
#include <thread>

#include "notify_listener.h"
#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kChanges = 150;

class SwappedSet : public SandboxedTest {};

void WriteSet(const std::string& folder, int slides) {
  fs::create_directories(folder);
  for (int n = 1; n <= slides; ++n) {
    WriteJpeg(folder + "/" + std::to_string(n) + ".jpg", RgbImage(64, 48, SlideColour(n)));
  }
  WriteFile(folder + "/time.cfg", "20\n");
}

// Swaps /opt/marvio between the sets, as a publish does (a new link renamed
// over the old one), until it goes.
class LinkSwapper {
 public:
  LinkSwapper() : thread_([this] { Run(); }) {}
  ~LinkSwapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    for (long swap = 0; !stop_; ++swap) {
      fs::create_symlink(swap % 2 == 0 ? "marvio.b" : "marvio.a", "/opt/marvio.new");
      fs::rename("/opt/marvio.new", "/opt/marvio");
    }
  }

  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST_F(SwappedSet, ASetSwappedInDuringASlideChangeOpensNoBox) {
  WriteShow({.interval = {}, .slides = {}});
  fs::remove_all(kDataDir);
  WriteSet("/opt/marvio.a", 3);
  WriteSet("/opt/marvio.b", 2);
  fs::create_symlink("marvio.a", "/opt/marvio");
  NotifyListener manager;
  XServer x({.width = 320, .height = 240});
  Program program(x, {.env = {{"NOTIFY_SOCKET", manager.Address()}}});
  ASSERT_TRUE(manager.WaitForLine("STATUS=slide 1 on screen")) << manager.Describe() << program.Describe();

  {
    const LinkSwapper swapper;
    WaitUntil(
        [&] {
          return manager.SlideStatuses().size() >= kChanges || !program.Running() ||
                 program.Stderr().find("vitrana: ") != std::string::npos;
        },
        60s, 10ms);
  }
  EXPECT_EQ(program.Stderr().find("vitrana: "), std::string::npos) << "an error box: " << program.Stderr();
  EXPECT_GE(manager.SlideStatuses().size(), static_cast<std::size_t>(kChanges)) << program.Describe();
  EXPECT_TRUE(program.Running()) << program.Describe();
}

}  // namespace
}  // namespace e2e
