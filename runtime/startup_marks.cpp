/*
 * Writes start-up marks to standard error and sums upload time, in builds that ask for it. The
 * total and the end flag are shared: spans add up until "painted", which silences later marks and
 * additions.
 */
#include "runtime/startup_marks.h"

#ifdef VITRANA_STARTUP_MARKS

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

bool startupOver = false;
std::int64_t uploadNs = 0;

// The monotonic clock is unaffected by changes to the wall time, so differences between readings
// stay meaningful.
std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// One write a line, so that lines of other writers never cut into it.
void WriteLine(const char* kind, const char* name, std::int64_t ns) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, "vitrana-%s %s %lld\n", kind, name, static_cast<long long>(ns));
  if (length > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) return;  // a lost mark only
}

}  // namespace

void MarkStartup(const char* name) noexcept {
  if (startupOver) return;
  WriteLine("mark", name, NowNs());
  // Writes the total so far, so an upload must be added before this mark to be counted.
  if (std::strcmp(name, "slide") == 0) WriteLine("span", "upload", uploadNs);
  // Set after the line is written, so "painted" itself still appears.
  if (std::strcmp(name, "painted") == 0) startupOver = true;
}

std::int64_t StartupClockNs() noexcept { return NowNs(); }

void AddStartupUpload(std::int64_t began) noexcept {
  if (!startupOver) uploadNs += NowNs() - began;
}

#endif
