#pragma once
// Reads a slide folder the way the show reads its data directory, with the
// show's own code, and tells a report what the show will do with each part:
// the OS marker, the interval, the order it runs the slides in, each slide
// it loads, the slides it will never show.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check/slide_run.h"
#include "imaging/bitmap.h"
#include "show/fixed_paths.h"
#include "show/verdict.h"

struct CheckOptions {
  std::string directory = kDataDirectory;  // ends with "/"
  imaging::Size screen{1920, 1080};
};

struct MarkerFinding {
  std::string path;
  bool present = false;
  std::string version;   // its first line, when it could be read
  std::string errorBox;  // the box the read opens; empty when none
};

struct IntervalFinding {
  enum class Kind { Interval, StaysOnSlide1, ErrorBox };
  Kind kind = Kind::ErrorBox;
  std::int32_t milliseconds = 0;
  std::string errorBox;
};

// The order the show runs the slides in, failures included.
struct OrderFinding {
  unsigned count = 0;  // the last slide before the first missing number (0: slide 1 is missing)
  SlideRun run;
  std::string text;  // the run in words
};

struct SlideFinding {
  enum class Kind { Shown, ShownEmpty, ErrorBox };
  unsigned number = 0;
  std::string path;
  Kind kind = Kind::ErrorBox;
  int width = 0, height = 0;  // as stored in the file
  std::string coding;         // "baseline colour", ...
  double loadMilliseconds = 0;
  std::uint64_t memoryBytes = 0;
  bool overHalfBudget = false;  // needs more than half the decode budget
  std::string errorBox;
};

// A numbered slide of the folder that the show never loads, and why.
struct NeverShownFinding {
  unsigned number = 0;
  std::string path;
  unsigned gap = 0;  // the missing number it lies beyond (0: another reason)
  std::string reason;
};

// Receives the findings in the order they are made.
class CheckReport {
 public:
  virtual ~CheckReport() = default;
  virtual void Marker(const MarkerFinding& marker) = 0;
  virtual void Interval(const IntervalFinding& interval) = 0;
  // The most memory decoding one slide may take on this machine.
  virtual void Budget(std::size_t bytes) = 0;
  virtual void Order(const OrderFinding& order) = 0;
  // Each slide the show loads, by number.
  virtual void Slide(const SlideFinding& slide) = 0;
  virtual void NeverShown(const NeverShownFinding& slide) = 0;
  virtual void Finish(const Verdict& verdict) = 0;
};

// Reads; writes nothing.
Verdict CheckFolder(const CheckOptions& options, CheckReport& report);
