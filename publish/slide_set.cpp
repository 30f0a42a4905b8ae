/*
 * Splits the entries of one folder into files to publish and skipped ones with a reason. The name
 * is tested first, so a link with a foreign name is merely skipped, while a link bearing a show
 * name ends the whole selection with an exception. What remains is split by file type, and both
 * lists are sorted, so the result does not depend on directory order.
 */
#include "publish/slide_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "publish/folder_entries.h"
#include "publish/publish_error.h"
#include "show/fixed_paths.h"
#include "show/slide_name.h"

namespace publish {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

}  // namespace

bool IsShowFileName(const std::string& name) {
  return name == kIntervalFileName || ParseSlideFileName(name).has_value();
}

SlideSet SelectSlideSet(int sourceFd, const std::string& sourceName) {
  SlideSet set;
  for (const std::string& name : FolderEntries(sourceFd, sourceName)) {
    if (!IsShowFileName(name)) {
      set.skipped.push_back({name, "the show does not read it"});
      continue;
    }
    struct stat info {};
    // Looks at the entry itself: without the flag a link would report its target's type and the
    // link test below could never match.
    if (fstatat(sourceFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      ThrowSystemError("cannot look at " + sourceName + "/" + name, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      throw PublishError(sourceName + "/" + name +
                         " is a symbolic link: publishing copies files, not links; put the file itself there");
    }
    if (S_ISREG(info.st_mode)) {
      set.files.push_back(name);
    } else {
      set.skipped.push_back({name, KindOf(info.st_mode) + ", not a file"});
    }
  }
  // time.cfg (number 0) first, then the slides by number.
  const auto number = [](const std::string& name) { return ParseSlideFileName(name).value_or(0); };
  // 2.jpg comes before 10.jpg, which plain text order would reverse; the name decides only between
  // equal numbers.
  std::sort(set.files.begin(), set.files.end(), [&](const std::string& a, const std::string& b) {
    return number(a) < number(b) || (number(a) == number(b) && a < b);
  });
  std::sort(set.skipped.begin(), set.skipped.end(),
            [](const SkippedEntry& a, const SkippedEntry& b) { return a.name < b.name; });
  return set;
}

}  // namespace publish
