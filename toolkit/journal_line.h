#pragma once
// A box's message, also written where a supervisor collects it: under the
// user unit standard error goes to the journal, where an admin of many
// screens looks first.

#include <string>

// Writes "<program>: <text>" as one line to standard error; line breaks in
// the text become blanks.
void WriteJournalLine(const std::string& program, const std::string& text);
