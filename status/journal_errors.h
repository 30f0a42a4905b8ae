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

// "journalctl --user -u UNIT -p err --since @START -o json --all", fixed words.
std::vector<std::string> JournalErrorsCommand(const std::string& unit, std::int64_t since);

// One JSON object a line, as journalctl writes them. A message that is not
// valid UTF-8 comes as an array of bytes and is kept byte for byte. Throws
// std::runtime_error on a line that is not such an object.
JournalErrors ParseJournalErrors(std::string_view jsonLines);
