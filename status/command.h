#pragma once
// Runs a program with fixed arguments, found on PATH, with no shell between,
// and collects what it prints.

#include <string>
#include <vector>

struct CommandResult {
  int exitStatus = -1;  // -1 when it ended by a signal
  std::string output;   // standard output
  std::string errors;   // standard error
};

// Throws std::runtime_error when the program cannot be started. `setting`:
// "NAME=value" words set in the program's environment over this one's.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& setting = {});

// "journalctl exited with status 1: Failed to ..." for a report.
std::string DescribeFailure(const std::string& program, const CommandResult& result);
