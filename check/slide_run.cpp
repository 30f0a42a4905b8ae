#include "check/slide_run.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "show/slide_order.h"

namespace {

// Raised by a foretold load that would open an error box, to end the tick
// where the show's failure ends it.
struct FailedLoad {};

bool IsShown(const SlideLoad& load) { return load.outcome != LoadOutcome::ErrorBox; }

// The turn from its load of the lowest number, so that it reads from there.
std::vector<SlideLoad> FromLowestNumber(std::vector<SlideLoad> turn) {
  const auto lowest = std::min_element(turn.begin(), turn.end(),
                                       [](const SlideLoad& a, const SlideLoad& b) { return a.number < b.number; });
  std::rotate(turn.begin(), lowest, turn.end());
  return turn;
}

// "1..3, error box at 4, 5", with shown slides of following numbers in a run.
std::string ListTurn(const std::vector<SlideLoad>& turn) {
  std::ostringstream text;
  for (std::size_t i = 0; i < turn.size();) {
    if (i > 0) text << ", ";
    if (!IsShown(turn[i])) {
      text << "error box at " << turn[i].number;
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last + 1 < turn.size() && IsShown(turn[last + 1]) && turn[last + 1].number == turn[last].number + 1) ++last;
    text << turn[i].number;
    if (last > i) text << ".." << turn[last].number;
    i = last + 1;
  }
  return text.str();
}

}  // namespace

std::vector<SlideLoad> SlideRun::Turn() const {
  return {ticks.begin() + static_cast<std::ptrdiff_t>(repeatFrom), ticks.end()};
}

bool SlideRun::Loads(unsigned number) const {
  if (startLoad && startLoad->number == number) return true;
  return std::any_of(ticks.begin(), ticks.end(), [&](const SlideLoad& load) { return load.number == number; });
}

SlideRun ForetellRun(const RunStart& start, const std::function<bool(unsigned)>& exists,
                     const std::function<LoadOutcome(unsigned)>& outcome) {
  SlideRun run;
  run.start = start;
  if (start.loadsSlide1) run.startLoad = SlideLoad{1, outcome(1)};
  if (!start.ticks) return run;

  // The tick's whole state: COUNT and FIRST_START, as start-up leaves them.
  std::uint16_t count = 0;
  bool firstStart = true;
  constexpr std::size_t kStates = (std::size_t{kLastSlideNumber} + 1) * 2;
  std::vector<std::optional<std::size_t>> tickFrom(kStates);
  for (;;) {
    const std::size_t state = std::size_t{count} * 2 + (firstStart ? 1 : 0);
    if (tickFrom[state]) {
      run.repeatFrom = *tickFrom[state];
      return run;
    }
    tickFrom[state] = run.ticks.size();
    SlideLoad load;
    try {
      ShowNextSlide(count, firstStart, exists, [&](unsigned number) {
        load = {number, outcome(number)};
        if (load.outcome == LoadOutcome::ErrorBox) throw FailedLoad{};
      });
    } catch (const FailedLoad&) {
      // The show's tick ends at the failed load, as this one did.
    }
    run.ticks.push_back(load);
  }
}

std::string DescribeRun(const SlideRun& run) {
  const bool slide1Up = run.startLoad && IsShown(*run.startLoad);
  if (!run.start.ticks) {
    if (!run.start.loadsSlide1) return "none: the slide timer is stopped";
    if (slide1Up) return "1 only: the interval 0 keeps it";
    return "none: slide 1 opens an error box and the interval 0 keeps the slide area blank";
  }
  const std::vector<SlideLoad> turn = FromLowestNumber(run.Turn());
  if (std::none_of(turn.begin(), turn.end(), IsShown)) {
    std::set<unsigned> failing;
    for (const SlideLoad& load : turn) failing.insert(load.number);
    std::ostringstream text;
    text << (slide1Up ? "1 only" : "none") << ": every tick opens an error box for slide";
    for (unsigned number : failing) text << (number == *failing.begin() ? " " : ", ") << number;
    return text.str();
  }
  return ListTurn(turn) + " in this order, then from " + std::to_string(turn.front().number) + " again";
}
