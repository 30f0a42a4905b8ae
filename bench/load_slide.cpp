// Loads a picture file into a box the way the slide image does, and nothing
// else, so that the process's peak memory is the load's. With a count, loads
// it that many times into the same picture, as slide changes do. Prints each
// load's processor time (user and system) in milliseconds on a line of its
// own, then the process's peak resident memory: "peak-kb N".
//
//   bench_load_slide FILE [COUNT [WIDTH HEIGHT]]     (box 1920 x 1080 by default)

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "imaging/picture.h"
#include "runtime/exceptions.h"

namespace {

double Milliseconds(const timespec& start, const timespec& end) {
  return static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s FILE [COUNT [WIDTH HEIGHT]]\n", argv[0]);
    return 2;
  }
  const int count = argc >= 3 ? std::atoi(argv[2]) : 1;
  const imaging::Size box =
      argc == 5 ? imaging::Size{std::atoi(argv[3]), std::atoi(argv[4])} : imaging::Size{1920, 1080};
  TPicture picture;
  picture.SetDrawBox(box, {.stretch = true});
  for (int i = 0; i < count; ++i) {
    timespec start{}, end{};
    try {
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
      picture.LoadFromFile(argv[1]);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s: %s\n", e.ClassName(), e.Message().c_str());
      return 1;
    }
    if (picture.Rendering(box.width, box.height).Empty()) return 1;
    std::printf("%.3f\n", Milliseconds(start, end));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak-kb %ld\n", usage.ru_maxrss);
  return 0;
}
