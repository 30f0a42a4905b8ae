#include "check/folder_check.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

#include "check/jpeg_facts.h"
#include "imaging/decode_budget.h"
#include "imaging/picture.h"
#include "runtime/error_report_text.h"
#include "runtime/exceptions.h"
#include "runtime/file_exists.h"
#include "runtime/str_to_int.h"
#include "runtime/text_file.h"
#include "show/fixed_paths.h"
#include "show/slide_name.h"
#include "show/slide_order.h"

namespace {

// The first line of the error box the show opens for the failure in flight.
std::string CurrentErrorBox() { return WithFinalPeriod(DescribeFailure(std::current_exception()).message); }

MarkerFinding CheckMarker() {
  MarkerFinding marker;
  marker.path = kVersionFile;
  marker.present = FileExists(kVersionFile);
  if (!marker.present) return marker;
  try {
    marker.version = ReadFirstLine(kVersionFile);
  } catch (...) {
    marker.errorBox = CurrentErrorBox();
  }
  return marker;
}

IntervalFinding CheckInterval(const std::string& directory) {
  IntervalFinding interval;
  try {
    interval.milliseconds = StrToInt(ReadFirstLine(directory + kIntervalFileName));
  } catch (...) {
    interval.errorBox = CurrentErrorBox();
    return interval;
  }
  if (interval.milliseconds < 0) {
    interval.errorBox = WithFinalPeriod(kNoTimersMessage);
  } else {
    interval.kind = interval.milliseconds == 0 ? IntervalFinding::Kind::StaysOnSlide1 : IntervalFinding::Kind::Interval;
  }
  return interval;
}

// Loaded as the show loads it: the whole file decoded into a picture drawn
// over the whole screen.
SlideFinding CheckSlide(unsigned number, const CheckOptions& options, std::size_t budget) {
  SlideFinding slide;
  slide.number = number;
  slide.path = SlidePath(number, options.directory);
  TPicture picture;
  picture.SetDrawBox(options.screen, {.stretch = true});
  const auto start = std::chrono::steady_clock::now();
  try {
    picture.LoadFromFile(slide.path);
  } catch (...) {
    slide.kind = SlideFinding::Kind::ErrorBox;
    slide.errorBox = CurrentErrorBox();
    return slide;
  }
  slide.loadMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (picture.Empty()) {
    slide.kind = SlideFinding::Kind::ShownEmpty;
    return slide;
  }
  slide.kind = SlideFinding::Kind::Shown;
  slide.width = picture.Width();
  slide.height = picture.Height();
  const JpegFacts facts = ReadJpegFacts(slide.path);
  slide.coding = JpegKind(facts);
  const std::uint64_t screenImage =
      static_cast<std::uint64_t>(options.screen.width) * static_cast<std::uint64_t>(options.screen.height) * 4;
  slide.memoryBytes = screenImage + facts.coefficientBytes + facts.rowBytes;
  slide.overHalfBudget = slide.memoryBytes > budget / 2;
  return slide;
}

// Numbers of the directory's slide names.
std::set<unsigned> NumberedSlides(const std::string& directory) {
  std::set<unsigned> numbers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (const auto number = ParseSlideFileName(entry.path().filename().string())) numbers.insert(*number);
  }
  return numbers;
}

// How start-up leaves the slides. A failed read of the marker or the
// interval ends it before slide 1, with the slide timer at its stored
// interval; a negative interval stops the timer, 0 keeps slide 1. A missing
// marker ends the show before any slide: the run foretold is then the one
// the folder gets where the marker is in place.
RunStart StartOf(const MarkerFinding& marker, const IntervalFinding& interval) {
  if (!marker.errorBox.empty()) return {.loadsSlide1 = false, .ticks = true};
  switch (interval.kind) {
    case IntervalFinding::Kind::Interval:
      return {};
    case IntervalFinding::Kind::StaysOnSlide1:
      return {.loadsSlide1 = true, .ticks = false, .intervalZero = true};
    case IntervalFinding::Kind::ErrorBox:
      break;
  }
  return {.loadsSlide1 = false, .ticks = interval.milliseconds >= 0};
}

// The folder's slides as the show meets them: each file tested and each
// slide loaded once, so that the whole account is of one state of it.
class FolderSlides {
 public:
  FolderSlides(const CheckOptions& options, std::size_t budget) : options_(options), budget_(budget) {}

  bool Exists(unsigned number) {
    const auto known = exists_.find(number);
    if (known != exists_.end()) return known->second;
    return exists_[number] = FileExists(SlidePath(number, options_.directory));
  }

  LoadOutcome Load(unsigned number) {
    auto known = loaded_.find(number);
    if (known == loaded_.end()) known = loaded_.emplace(number, CheckSlide(number, options_, budget_)).first;
    switch (known->second.kind) {
      case SlideFinding::Kind::Shown:
        return LoadOutcome::Shown;
      case SlideFinding::Kind::ShownEmpty:
        return LoadOutcome::ShownEmpty;
      case SlideFinding::Kind::ErrorBox:
        break;
    }
    return LoadOutcome::ErrorBox;
  }

  // Every slide loaded, by number.
  const std::map<unsigned, SlideFinding>& Loaded() const { return loaded_; }

 private:
  const CheckOptions& options_;
  std::size_t budget_;
  std::map<unsigned, bool> exists_;
  std::map<unsigned, SlideFinding> loaded_;
};

// The last slide before the show wraps to 1 (0: slide 1 is missing).
unsigned CountSlides(FolderSlides& slides) {
  std::uint16_t count = 0;
  while (NextSlideFollows(count, [&](unsigned number) { return slides.Exists(number); })) ++count;
  return count;
}

// Why the run never loads this slide of the folder.
NeverShownFinding WhyNeverShown(unsigned number, const SlideRun& run, FolderSlides& slides,
                                const CheckOptions& options) {
  NeverShownFinding slide;
  slide.number = number;
  slide.path = SlidePath(number, options.directory);
  const std::vector<SlideLoad> turn = run.Turn();
  unsigned gap = 2;  // the first missing number the count stops at once slide 2 is up
  while (gap <= kLastSlideNumber && slides.Exists(gap)) ++gap;
  if (!run.start.ticks) {
    slide.reason = run.start.intervalZero ? "the interval 0 keeps slide 1" : "the slide timer is stopped";
  } else if (number > gap) {
    slide.gap = gap;
    slide.reason = "after the gap at " + std::to_string(gap);
  } else if (std::none_of(turn.begin(), turn.end(),
                          [](const SlideLoad& load) { return load.outcome != LoadOutcome::ErrorBox; })) {
    slide.reason = "the show never gets past slide 2, which fails on every tick";
  } else {
    slide.reason = "the show never loads it";
  }
  return slide;
}

class VerdictCollector {
 public:
  void Refuse() { refused_ = true; }
  void Box(const std::string& where) { boxes_ += (boxes_.empty() ? "" : ", ") + where; }
  Verdict Result() const {
    if (refused_) return {Verdict::Kind::Refusal, "the show will refuse to run: " + std::string(kRefusalMessage)};
    if (!boxes_.empty()) return {Verdict::Kind::ErrorBox, "the show will open an error box: " + boxes_};
    return {Verdict::Kind::Clean, "the show will run without an error box"};
  }

 private:
  bool refused_ = false;
  std::string boxes_;
};

}  // namespace

Verdict CheckFolder(const CheckOptions& options, CheckReport& report) {
  VerdictCollector verdict;

  const MarkerFinding marker = CheckMarker();
  report.Marker(marker);
  if (!marker.present) verdict.Refuse();
  if (!marker.errorBox.empty()) verdict.Box("the version file");

  const IntervalFinding interval = CheckInterval(options.directory);
  report.Interval(interval);
  if (interval.kind == IntervalFinding::Kind::ErrorBox) verdict.Box("the interval");

  const std::size_t budget = imaging::DecodeBudget();
  report.Budget(budget);

  FolderSlides slides(options, budget);
  OrderFinding order;
  order.count = CountSlides(slides);
  order.run = ForetellRun(
      StartOf(marker, interval), [&](unsigned number) { return slides.Exists(number); },
      [&](unsigned number) { return slides.Load(number); });
  order.text = DescribeRun(order.run);
  report.Order(order);
  for (const auto& [number, slide] : slides.Loaded()) {
    report.Slide(slide);
    if (slide.kind == SlideFinding::Kind::ErrorBox) verdict.Box("slide " + std::to_string(number));
  }
  for (unsigned number : NumberedSlides(options.directory)) {
    if (!order.run.Loads(number)) report.NeverShown(WhyNeverShown(number, order.run, slides, options));
  }

  const Verdict result = verdict.Result();
  report.Finish(result);
  return result;
}
