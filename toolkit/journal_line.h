#pragma once
// A box's message, also written where a supervisor collects it: under the
// user unit standard error goes to the journal, where an admin of many
// screens looks first. There each line carries its priority ("<3>" for an
// error), so that `journalctl -p err` finds the errors; on a terminal or in
// a file the lines stay plain.

#include <string>

// Syslog's levels, as the journal reads them from a line's "<N>" prefix.
enum class JournalPriority { kError = 3, kWarning = 4 };

// "<N>" when standard error is the journal's stream (JOURNAL_STREAM names
// its device and inode), else "".
std::string JournalPrefix(JournalPriority priority);

// Writes "<program>: <text>" as one line to standard error; line breaks in
// the text become blanks.
void WriteJournalLine(const std::string& program, const std::string& text,
                      JournalPriority priority = JournalPriority::kError);
