#include "publish/slide_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "publish/folder_entries.h"
#include "publish/publish_error.h"
#include "ui/slide_order.h"

namespace publish {
namespace {

// "N.jpg" as the show builds it: no sign, no leading zero, 1..65535.
unsigned SlideNumber(const std::string& name) {
  if (!name.ends_with(".jpg")) return 0;
  const std::string digits = name.substr(0, name.size() - 4);
  if (digits.empty() || digits[0] == '0') return 0;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || value > kLastSlideNumber) return 0;
  return value;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

}  // namespace

bool IsShowFileName(const std::string& name) { return name == "time.cfg" || SlideNumber(name) != 0; }

SlideSet SelectSlideSet(int sourceFd, const std::string& sourceName) {
  SlideSet set;
  for (const std::string& name : FolderEntries(sourceFd, sourceName)) {
    if (!IsShowFileName(name)) {
      set.skipped.push_back({name, "the show does not read it"});
      continue;
    }
    struct stat info {};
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
  std::sort(set.files.begin(), set.files.end(), [](const std::string& a, const std::string& b) {
    return SlideNumber(a) < SlideNumber(b) || (SlideNumber(a) == SlideNumber(b) && a < b);
  });
  std::sort(set.skipped.begin(), set.skipped.end(),
            [](const SkippedEntry& a, const SkippedEntry& b) { return a.name < b.name; });
  return set;
}

}  // namespace publish
