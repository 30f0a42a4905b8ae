#include "toolkit/journal_line.h"

#include <cstdio>

void WriteJournalLine(const std::string& program, const std::string& text) {
  std::string line = program + ": " + text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
