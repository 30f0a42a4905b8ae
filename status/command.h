#pragma once
// Runs a program with fixed arguments, found on PATH, with no shell between,
// and collects what it prints, or hands its output on as it comes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CommandResult {
  int exitStatus = -1;  // -1 when it ended by a signal
  std::string output;   // standard output (empty when it was handed on)
  std::string errors;   // standard error, its first 64 KiB
};

// Throws std::runtime_error when the program cannot be started. `setting`:
// "NAME=value" words set in the program's environment over this one's.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& setting = {});

// The same, with each piece of standard output handed to `take` as it is
// read, so that an output of any length needs no more memory than `take`
// keeps. Should `take` throw, the program is killed and waited for.
CommandResult StreamCommand(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& take,
                            const std::vector<std::string>& setting = {});

// "journalctl exited with status 1: Failed to ..." for a report.
std::string DescribeFailure(const std::string& program, const CommandResult& result);
