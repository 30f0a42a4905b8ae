#pragma once
// The show's error lines in the user journal since its last start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JournalLine {
  std::int64_t time = 0;  // unix seconds
  std::string message;
};

struct JournalErrors {
  std::size_t count = 0;            // every error line since the start
  std::vector<JournalLine> latest;  // the last few of them, oldest first
};

// How many of the last lines are kept for the report.
constexpr std::size_t kLatestJournalLines = 10;
// The longest entry read whole: a longer one is counted, and told by its
// time and size only, so that memory stays bounded whatever the journal holds.
constexpr std::size_t kLongestJournalEntry = 1024 * 1024;

// "journalctl --user -u UNIT -p err --since @START -o json --all", fixed words.
std::vector<std::string> JournalErrorsCommand(const std::string& unit, std::int64_t since);

// journalctl's output read as it comes, one JSON object a line: only the
// count and the last few lines are kept, however long the output is. A
// message that is not valid UTF-8 comes as an array of bytes and is kept
// byte for byte.
class JournalErrorsReader {
 public:
  // The next piece of the output, cut anywhere.
  void Take(std::string_view piece);
  // Throws std::runtime_error when a line was not such an object (the rest
  // of the output after it is not read).
  JournalErrors Finish();

 private:
  void EndLine();

  JournalErrors errors_;
  std::string line_;            // the line so far, up to the longest entry
  std::size_t lineLength_ = 0;  // its whole length
  std::string failure_;
};

// All of an output at once, as the reader reads it.
JournalErrors ParseJournalErrors(std::string_view jsonLines);
