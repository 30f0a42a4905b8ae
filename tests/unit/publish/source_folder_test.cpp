/*
 * Builds a folder tree with mixed owners and modes, then checks which folders SourceFolder accepts
 * and which files it opens. Failures are compared by message, so a refusal for the wrong reason
 * does not pass. The tree hands folders to other users, which takes root privileges.
 */
#include "publish/source_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "publish/publish_error.h"
#include "scratch_site.h"

namespace publish {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PublishError& error) {
    return error.what();
  }
  return "no failure";
}

// A site that a user can walk through, with a folder closed to everyone
// but root.
class SourceSite : public ::testing::Test {
 protected:
  SourceSite() {
    // mkdtemp creates the directory with mode 0700, so without this kNobody could not even reach
    // the folder that belongs to him.
    chmod((site_ / "").c_str(), 0755);
    site_.Write("private/1.jpg", "root's own");
    chmod((site_ / "private").c_str(), 0700);
    site_.Write("closed.jpg", "root's own");
    chmod((site_ / "closed.jpg").c_str(), 0600);
    fs::create_directories(site_ / "mine");
    chown((site_ / "mine").c_str(), kNobody, kNobody);
  }
  ScratchSite site_;
};

TEST_F(SourceSite, RootReadsWithTheRightsOfTheSlidesOwner) {
  const auto rights = RightsToReadAs(kNobody);
  ASSERT_TRUE(rights);
  // The owner's link to a folder he cannot read.
  fs::create_directory_symlink(site_ / "private", site_ / "mine/lobby");
  // The link itself sits in a folder kNobody owns, but its target is root's with mode 0700.
  // Opening it must fail although the process started with enough rights to succeed.
  EXPECT_NE(FailureOf([&] { SourceFolder(site_ / "mine/lobby", rights, kNobody); }).find("Permission denied"),
            std::string::npos);
  // A hard link to a file he cannot read.
  ASSERT_EQ(link((site_ / "closed.jpg").c_str(), (site_ / "mine/9.jpg").c_str()), 0);
  // A hard link shares the inode, so mine/9.jpg keeps root as its owner and mode 0600. The folder
  // opens normally and the refusal comes only at the file.
  const SourceFolder mine(site_ / "mine", rights, kNobody);
  EXPECT_EQ(FailureOf([&] { mine.OpenFile("9.jpg", kLargestSourceFile); }),
            "cannot read " + (site_ / "mine/9.jpg") + ": Permission denied");
  // Root's rights are back afterwards.
  EXPECT_EQ(access((site_ / "private/1.jpg").c_str(), R_OK), 0);
}

TEST_F(SourceSite, AFolderOfAThirdUserIsRefused) {
  // The folder now belongs to neither user 0 nor kNobody. No rights are passed in this test, so
  // the refusal rests on ownership alone.
  ASSERT_EQ(chown((site_ / "private").c_str(), 12345, 12345), 0);
  EXPECT_NE(
      FailureOf([&] { SourceFolder(site_ / "private", std::nullopt, kNobody); }).find("neither root nor the owner"),
      std::string::npos);
  EXPECT_EQ(FailureOf([&] { SourceFolder(site_ / "mine", std::nullopt, kNobody); }), "no failure");
}

TEST_F(SourceSite, OnlyPlainFilesAreOpened) {
  site_.Write("mine/1.jpg", "x");
  fs::create_symlink(site_ / "closed.jpg", site_ / "mine/2.jpg");
  fs::create_directories(site_ / "mine/3.jpg");
  const SourceFolder mine(site_ / "mine/", std::nullopt, kNobody);
  // The folder was given with a trailing slash, which Name() drops.
  EXPECT_EQ(mine.Name(), site_ / "mine");
  // The file holds one byte, so a limit of 1 still admits it: the limit is inclusive. The last
  // check uses 0 to get the size refusal.
  EXPECT_EQ(FailureOf([&] { mine.OpenFile("1.jpg", 1); }), "no failure");
  EXPECT_NE(FailureOf([&] { mine.OpenFile("2.jpg", 1); }).find("is a symbolic link"), std::string::npos);
  EXPECT_NE(FailureOf([&] { mine.OpenFile("3.jpg", 1); }).find("is no longer a plain file"), std::string::npos);
  EXPECT_NE(FailureOf([&] { mine.OpenFile("1.jpg", 0); }).find("holds 1 bytes, more than the 0"), std::string::npos);
}

}  // namespace
}  // namespace publish
