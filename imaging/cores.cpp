/*
 * Asks the scheduler for the affinity mask; a failed query answers false.
 */
#include "imaging/cores.h"

#include <sched.h>

namespace imaging {

bool MoreThanOneCore() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1;
}

}  // namespace imaging
