/*
 * Checks which file names count as part of a show, and how SelectSlideSet sorts a real folder's
 * entries into files to take and entries to skip, or refuses the folder by throwing.
 */
#include "publish/slide_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "publish/publish_error.h"
#include "runtime/unique_fd.h"
#include "scratch_site.h"

namespace publish {
namespace {

TEST(SlideSet, TheNamesTheShowReads) {
  // Slide numbers run from 1 to 65535 without leading zeros or a sign, and the match is
  // case-sensitive.
  for (const char* name : {"1.jpg", "2.jpg", "10.jpg", "65535.jpg", "time.cfg"}) {
    EXPECT_TRUE(IsShowFileName(name)) << name;
  }
  for (const char* name : {"0.jpg", "01.jpg", "+1.jpg", "-1.jpg", " 1.jpg", "65536.jpg", "1.JPG", "1.jpeg", ".jpg",
                           "1.jpg~", "time.cfg.bak", "Time.cfg"}) {
    EXPECT_FALSE(IsShowFileName(name)) << name;
  }
}

UniqueFd OpenFolder(const std::string& path) { return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY)); }

TEST(SlideSet, TakesTheShowsFilesInSlideOrderAndTellsWhatItLeaves) {
  ScratchSite site;
  for (const char* name : {"10.jpg", "2.jpg", "1.jpg", "time.cfg", "notes.txt", "01.jpg"}) site.Write(name, "x");
  std::filesystem::create_directory(site / "3.jpg");
  // The temporary UniqueFd lives until the end of the full expression, so the descriptor is still
  // owned while the folder is read.
  const SlideSet set = SelectSlideSet(OpenFolder(site / "").Get(), "SRC");
  // Slides are ordered by number: 10.jpg comes after 2.jpg, where a plain text sort would put it
  // before.
  EXPECT_EQ(set.files, (std::vector<std::string>{"time.cfg", "1.jpg", "2.jpg", "10.jpg"}));
  ASSERT_EQ(set.skipped.size(), 3u);
  EXPECT_EQ(set.skipped[0].name, "01.jpg");
  EXPECT_EQ(set.skipped[1].name, "3.jpg");
  EXPECT_EQ(set.skipped[1].reason, "a folder, not a file");
  EXPECT_EQ(set.skipped[2].name, "notes.txt");
}

TEST(SlideSet, ALinkAtASlidesNameIsRefused) {
  ScratchSite site;
  site.Write("1.jpg", "x");
  std::filesystem::create_symlink("/etc/hostname", site / "2.jpg");
  EXPECT_THROW(SelectSlideSet(OpenFolder(site / "").Get(), "SRC"), PublishError);
}

}  // namespace
}  // namespace publish
