#include "check/folder_check.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <set>

#include "check/jpeg_facts.h"
#include "runtime/error_report_text.h"
#include "runtime/exceptions.h"
#include "runtime/file_exists.h"
#include "runtime/str_to_int.h"
#include "runtime/text_file.h"
#include "toolkit/imaging/picture.h"
#include "ui/fixed_paths.h"
#include "ui/slide_order.h"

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
    interval.milliseconds = StrToInt(ReadFirstLine(directory + "time.cfg"));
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
SlideFinding CheckSlide(unsigned number, const CheckOptions& options) {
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
  return slide;
}

// The last slide before the show wraps to 1 (0: slide 1 is missing).
unsigned CountSlides(const std::string& directory) {
  std::uint16_t count = 0;
  while (NextSlideFollows(count, [&](unsigned number) { return FileExists(SlidePath(number, directory)); })) ++count;
  return count;
}

// Numbers of the directory's slide names ("7.jpg", no leading zero) above
// `after`.
std::set<unsigned> SlidesAfter(const std::string& directory, unsigned after) {
  std::set<unsigned> numbers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.size() > 9 || name.compare(name.size() - 4, 4, ".jpg") != 0 || name[0] == '0') continue;
    const std::string digits = name.substr(0, name.size() - 4);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned long number = std::stoul(digits);
    if (number > after && number <= kLastSlideNumber) numbers.insert(static_cast<unsigned>(number));
  }
  return numbers;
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

  const unsigned count = CountSlides(options.directory);
  report.Order(count);
  // Slide 1 is loaded even when it is missing: the show's message says so.
  for (unsigned number = 1; number <= std::max(count, 1u); ++number) {
    SlideFinding slide;
    if (number > 1 && interval.kind == IntervalFinding::Kind::StaysOnSlide1) {
      slide.number = number;
      slide.path = SlidePath(number, options.directory);
    } else {
      slide = CheckSlide(number, options);
    }
    report.Slide(slide);
    if (slide.kind == SlideFinding::Kind::ErrorBox) verdict.Box("slide " + std::to_string(number));
  }
  for (unsigned number : SlidesAfter(options.directory, count)) {
    report.NeverShown(number, SlidePath(number, options.directory), count + 1);
  }

  const Verdict result = verdict.Result();
  report.Finish(result);
  return result;
}
