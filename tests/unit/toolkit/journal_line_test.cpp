#include "toolkit/journal_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// "DEVICE:INODE" of a descriptor, as a service manager puts it in
// JOURNAL_STREAM.
std::string StreamId(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return "";
  return std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(status.st_ino));
}

// What WriteJournalLine writes while standard error is a fresh file and
// JOURNAL_STREAM says journal (nullopt: unset; "" : that file itself).
std::string WrittenLine(const std::optional<std::string>& journalStream, JournalPriority priority) {
  char name[] = "/tmp/vitrana-journal-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) return "mkstemp failed";
  unlink(name);
  const std::string stream = journalStream && journalStream->empty() ? StreamId(file) : journalStream.value_or("");
  if (journalStream)
    setenv("JOURNAL_STREAM", stream.c_str(), 1);
  else
    unsetenv("JOURNAL_STREAM");
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  WriteJournalLine("vitrana", "File not found.\nsecond", priority);
  dup2(saved, STDERR_FILENO);
  close(saved);
  unsetenv("JOURNAL_STREAM");
  std::string written(256, '\0');
  const ssize_t n = pread(file, written.data(), written.size(), 0);
  close(file);
  written.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return written;
}

TEST(JournalLineTest, CarriesItsPriorityOnlyWhenStandardErrorIsTheJournal) {
  const std::string plain = "vitrana: File not found. second\n";
  EXPECT_EQ(WrittenLine(std::string(), JournalPriority::kError), "<3>" + plain);
  EXPECT_EQ(WrittenLine(std::string(), JournalPriority::kWarning), "<4>" + plain);
  // Not the journal: unset, another stream (standard error redirected by
  // whoever started the show), or no stream at all.
  EXPECT_EQ(WrittenLine(std::nullopt, JournalPriority::kError), plain);
  EXPECT_EQ(WrittenLine(StreamId(STDIN_FILENO) + "0", JournalPriority::kError), plain);
  EXPECT_EQ(WrittenLine("garbage", JournalPriority::kError), plain);
}

}  // namespace
