/*
 * Detects an AddressSanitizer build at compile time; in other builds the two helpers for options
 * and reports return at once.
 */
#include "sanitizer_reports.h"

#include <algorithm>

#include "child_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define E2E_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_SANITIZED 1
#endif
#endif

namespace e2e {

bool SanitizedBuild() {
#ifdef E2E_SANITIZED
  return true;
#else
  return false;
#endif
}

void AddSanitizerOptions(std::map<std::string, std::string>& env) {
  if (!SanitizedBuild()) return;
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const std::string options = EnvOr(variable, "");
    if (!options.empty()) env[variable] = options;
  }
}

std::string SanitizerReports(const std::string& standardError) {
  if (!SanitizedBuild()) return {};
  // How each sanitizer's report begins.
  std::size_t first = std::string::npos;
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
    // npos is the largest value, so a marker that is absent never wins over one that was found.
    first = std::min(first, standardError.find(marker));
  }
  if (first == std::string::npos) return {};
  // Goes back to the start of the marker's line, which keeps the source position that stands
  // before ": runtime error: ".
  const std::size_t line = standardError.rfind('\n', first);
  return standardError.substr(line == std::string::npos ? 0 : line + 1);
}

}  // namespace e2e
