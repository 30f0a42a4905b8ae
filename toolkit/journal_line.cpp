#include "toolkit/journal_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The documented test: JOURNAL_STREAM is "DEVICE:INODE" of the stream the
// service manager connected, and holds only while standard error is still
// that stream (not redirected by whoever started us).
bool StderrIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  struct stat status {};
  if (fstat(STDERR_FILENO, &status) != 0) return false;
  const std::string expected = std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
                               std::to_string(static_cast<unsigned long long>(status.st_ino));
  return expected == stream;
}

}  // namespace

std::string JournalPrefix(JournalPriority priority) {
  if (!StderrIsJournal()) return "";
  return "<" + std::to_string(static_cast<int>(priority)) + ">";
}

void WriteJournalLine(const std::string& program, const std::string& text, JournalPriority priority) {
  std::string line = program + ": " + text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line = JournalPrefix(priority) + line + '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
