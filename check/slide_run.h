#pragma once
// What the show does with a folder's slides from start-up on, foretold by
// running the show's own slide tick over them until the run repeats: the
// order it really shows them in, failures included (a failing slide 2 holds
// the show at slide 1; a failing slide 1 is passed over at each wrap).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How a load of one slide ends.
enum class LoadOutcome { Shown, ShownEmpty, ErrorBox };

struct SlideLoad {
  unsigned number = 0;
  LoadOutcome outcome = LoadOutcome::Shown;
  friend bool operator==(const SlideLoad&, const SlideLoad&) = default;
};

// What start-up leaves the slides with, from the marker and interval.
struct RunStart {
  bool loadsSlide1 = true;  // start-up gets to its last step
  bool ticks = true;        // the slide timer runs (stopped by 0 or a negative interval)
  bool intervalZero = false;
};

struct SlideRun {
  RunStart start;
  std::optional<SlideLoad> startLoad;  // slide 1 at start-up, when it gets there
  // From the first tick on, until the run comes back to a state it was in;
  // from ticks[repeatFrom] on the same ticks come again, without end.
  std::vector<SlideLoad> ticks;
  std::size_t repeatFrom = 0;

  // The ticks that come again and again (empty when the timer is stopped).
  std::vector<SlideLoad> Turn() const;
  // Whether the run ever loads this slide.
  bool Loads(unsigned number) const;
};

// exists(number): whether the slide's file is there; outcome(number): how
// loading it ends. Both are asked as the show would ask them.
SlideRun ForetellRun(const RunStart& start, const std::function<bool(unsigned)>& exists,
                     const std::function<LoadOutcome(unsigned)>& outcome);

// The run in words: "1..4 in this order, then from 1 again",
// "1..2, error box at 3, 4 in this order, then from 1 again",
// "1 only: every tick opens an error box for slide 2", ...
std::string DescribeRun(const SlideRun& run);
