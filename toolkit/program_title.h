#pragma once
// The program's name as people see it: the title of its boxes and the
// prefix of its lines for the journal.

#include <string>

// The executable's file name without directory and extension.
const std::string& ProgramTitle();
