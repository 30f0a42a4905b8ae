/*
 * Runs FileExists over one table of paths twice: as the current user, and in a child process that
 * has become the user nobody. Entries builds the files, folders and links on disk, and Cases pairs
 * each path with its expected answer. Only the file behind the closed folder is expected to differ
 * between the two runs.
 */
#include "runtime/file_exists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

struct Entries {
  // Must stay the first member: members are initialised in order, and the paths below are made
  // through it.
  TempDir dir;
  std::string file = dir.Write("file", "x");
  std::string unreadable = dir.Write("unreadable", "x");
  std::string closedDir = dir / "closed";
  Entries() {
    fs::create_directory(dir / "directory");
    fs::create_symlink(file, dir / "good-link");
    fs::create_symlink(dir / "directory", dir / "dir-link");
    fs::create_symlink(dir / "missing", dir / "dangling");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    ::chmod(unreadable.c_str(), 0000);
    fs::create_directory(closedDir);
    dir.Write("closed/inside", "x");
    ::chmod(closedDir.c_str(), 0700);
  }
};

// Expected for root and for nobody alike, except where noted.
struct Case {
  std::string path;
  bool exists;
};

// The last path has a zero byte inside it. Cut off there, as a C string would be, it would name
// the existing file, yet the answer must be false.
std::vector<Case> Cases(const Entries& e) {
  return {
      {e.file, true},
      {e.dir / "directory", true},
      {e.dir / "good-link", true},
      {e.dir / "dir-link", true},
      {e.unreadable, true},
      {e.dir / "dangling", false},
      {e.dir / "loop-a", false},
      {e.dir / "missing", false},
      {e.file + "/below", false},
      {"", false},
      {e.file + "\0tail"s, false},
  };
}

TEST(FileExists, EachKindOfEntry) {
  Entries e;
  for (const Case& c : Cases(e)) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
  EXPECT_TRUE(FileExists(e.closedDir + "/inside"));
}

TEST(FileExists, NeedsNoReadRightButMustReachTheEntry) {
  // Root passes permission checks that stop other users, so the rights only matter after the
  // change of user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to the user nobody";
  Entries e;
  const std::string answers = InChild([&] {
    if (!BecomeNobody()) return std::string("cannot become nobody");
    std::string out;
    // The child sends its answers back as a string with one digit per case, in table order, which
    // the parent rebuilds for comparison.
    for (const Case& c : Cases(e)) out += FileExists(c.path) ? '1' : '0';
    // Behind a directory nobody may search, the entry cannot be reached.
    out += FileExists(e.closedDir + "/inside") ? '1' : '0';
    return out;
  });
  std::string expected;
  for (const Case& c : Cases(e)) expected += c.exists ? '1' : '0';
  expected += '0';
  EXPECT_EQ(answers, expected);
}

}  // namespace
