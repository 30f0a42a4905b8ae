#pragma once
// Sanitizer reports of a program under test. In a sanitized build the
// program gets this process's sanitizer options (the suppressions among
// them), and a report on its standard error fails the test whatever status
// the program then ends with. In other builds this does nothing.

#include <map>
#include <string>

namespace e2e {

// Whether this is a sanitized build.
bool SanitizedBuild();

// Passes the sanitizers' options of this process on to a program.
void AddSanitizerOptions(std::map<std::string, std::string>& env);

// The sanitizer reports in a program's standard error, from the first one
// on; empty when there is none.
std::string SanitizerReports(const std::string& standardError);

}  // namespace e2e
