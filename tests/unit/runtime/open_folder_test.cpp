#include "runtime/open_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/file_exists.h"
#include "runtime/unique_fd.h"
#include "show/slide_order.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

std::string ReadAll(int fd) {
  const UniqueFd owner(fd);
  std::string bytes;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// "live" leads to set a (slides 1 to 3) or set b (1 and 2), and is swapped
// as a publisher swaps it: a new link renamed over the old one.
struct TwoSets {
  TempDir dir;
  TwoSets() {
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) dir.Write("a/"s + name, "a"s + name);
    for (const char* name : {"1.jpg", "2.jpg"}) dir.Write("b/"s + name, "b"s + name);
    fs::create_symlink("a", dir / "live");
  }
  void Swap(const char* set) const {
    fs::create_symlink(set, dir / "live.new");
    fs::rename(dir / "live.new", dir / "live");
  }
};

// A slide change while a shorter set goes live between its test and its
// load: both read the set that was live when the change began.
TEST(OpenFolder, TheTestAndTheLoadOfOneChangeReadTheSameSet) {
  TwoSets sets;
  std::uint16_t count = 2;
  bool firstStart = false;
  std::string loaded;
  {
    const OpenFolder live(sets.dir / "live/");
    auto exists = [&](unsigned number) {
      const bool found = live.Exists(std::to_string(number) + ".jpg");
      sets.Swap("b");
      return found;
    };
    auto load = [&](unsigned number) {
      const int fd = live.OpenForReading(std::to_string(number) + ".jpg");
      ASSERT_GE(fd, 0) << "slide " << number << " tested present, gone at its load";
      loaded = ReadAll(fd);
    };
    ShowNextSlide(count, firstStart, exists, load);
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(loaded, "a3.jpg");
  // The next change looks the folder up anew and finds set b.
  const OpenFolder live(sets.dir / "live/");
  EXPECT_FALSE(live.Exists("3.jpg"));
  EXPECT_EQ(ReadAll(live.OpenForReading("2.jpg")), "b2.jpg");
}

// Held or not, a name is present exactly when FileExists finds its path.
TEST(OpenFolder, ANameExistsAsItsPathDoes) {
  TempDir dir;
  dir.Write("file", "x");
  dir.Write("unreadable", "x");
  ::chmod((dir / "unreadable").c_str(), 0000);
  fs::create_directory(dir / "directory");
  fs::create_symlink(dir / "file", dir / "absolute-link");
  fs::create_symlink("file", dir / "relative-link");
  fs::create_symlink("missing", dir / "dangling");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  const OpenFolder folder(dir / "");
  EXPECT_EQ(folder.Path(), dir / "");
  for (const std::string& name : {"file"s, "unreadable"s, "directory"s, "absolute-link"s, "relative-link"s, "dangling"s,
                                  "loop-a"s, "missing"s, "file/below"s, "file\0tail"s}) {
    EXPECT_EQ(folder.Exists(name), FileExists(dir / name)) << name;
  }
  EXPECT_TRUE(folder.Exists("relative-link"));
  EXPECT_FALSE(folder.Exists("dangling"));
}

TEST(OpenFolder, AFolderThatCannotBeReachedHoldsNothing) {
  TempDir dir;
  dir.Write("file", "x");
  for (const std::string& path : {dir / "missing/", dir / "file/", "/nonexistent\0/"s}) {
    const OpenFolder folder(path);
    EXPECT_FALSE(folder.Exists("file")) << path;
    EXPECT_EQ(folder.OpenForReading("file"), -1) << path;
    EXPECT_EQ(errno, ENOENT) << path;
  }
}

}  // namespace
