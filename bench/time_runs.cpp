// Times two commands against each other: runs them in turn, RUNS times each,
// and prints the median processor time (user and system) of each in
// milliseconds and the largest peak resident memory of each in kilobytes:
//
//   bench_time_runs RUNS COMMAND_A... -- COMMAND_B...
//   -> "MEDIAN_A_MS MEDIAN_B_MS PEAK_A_KB PEAK_B_KB"
//
// Processor time rather than wall time: on a shared machine a run that waits
// for a processor would otherwise count the wait. Alternating the two keeps a
// change of machine load from favouring either.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Run {
  double milliseconds;
  long peakKb;
};

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

Run RunOnce(std::vector<char*>& command) {
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    execvp(command[0], command.data());
    std::perror(command[0]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", command[0]);
    std::exit(1);
  }
  return {Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime), usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RUNS COMMAND_A... -- COMMAND_B...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<char*> a, b;
  bool second = false;
  for (int i = 2; i < argc; ++i) {
    if (!second && std::strcmp(argv[i], "--") == 0) {
      second = true;
      continue;
    }
    (second ? b : a).push_back(argv[i]);
  }
  if (runs < 1 || a.empty() || b.empty()) return 2;
  a.push_back(nullptr);
  b.push_back(nullptr);

  std::vector<double> timesA, timesB;
  long peakA = 0, peakB = 0;
  for (int i = 0; i < runs; ++i) {
    Run ra = RunOnce(a), rb = RunOnce(b);
    timesA.push_back(ra.milliseconds);
    timesB.push_back(rb.milliseconds);
    peakA = std::max(peakA, ra.peakKb);
    peakB = std::max(peakB, rb.peakKb);
  }
  std::printf("%.2f %.2f %ld %ld\n", Median(timesA), Median(timesB), peakA, peakB);
  return 0;
}
