/*
 * Finds the next grid time by division, without stepping through missed ticks.
 */
#include "toolkit/tick_schedule.h"

std::int64_t NextDueTime(std::int64_t previousDue, std::int64_t interval, std::int64_t now) {
  std::int64_t next = previousDue + interval;
  // With previousDue 0, interval 10 and now 30, next goes from 10 to 40: strictly past now.
  if (next <= now) next += ((now - next) / interval + 1) * interval;
  return next;
}
