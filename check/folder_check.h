#pragma once
// Reads a slide folder the way the show reads its data directory, with the
// show's own code, and tells a report what the show will do with each part:
// the OS marker, the interval, each slide, the slides it will never reach.

#include <cstdint>
#include <string>

#include "toolkit/imaging/bitmap.h"

struct CheckOptions {
  std::string directory = "/opt/marvio/";  // ends with "/"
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

struct SlideFinding {
  enum class Kind { Shown, ShownEmpty, ErrorBox, NotShown };
  unsigned number = 0;
  std::string path;
  Kind kind = Kind::NotShown;
  int width = 0, height = 0;  // as stored in the file
  std::string coding;         // "baseline colour", ...
  double loadMilliseconds = 0;
  std::uint64_t memoryBytes = 0;
  std::string errorBox;
};

struct Verdict {
  enum class Kind { Clean, ErrorBox, Refusal };
  Kind kind = Kind::Clean;
  std::string text;
};

// Receives the findings in the order they are made.
class CheckReport {
 public:
  virtual ~CheckReport() = default;
  virtual void Marker(const MarkerFinding& marker) = 0;
  virtual void Interval(const IntervalFinding& interval) = 0;
  // The show runs slides 1..count (0: slide 1 is missing).
  virtual void Order(unsigned count) = 0;
  virtual void Slide(const SlideFinding& slide) = 0;
  // A numbered slide after the first missing number.
  virtual void NeverShown(unsigned number, const std::string& path, unsigned gap) = 0;
  virtual void Finish(const Verdict& verdict) = 0;
};

// Reads; writes nothing.
Verdict CheckFolder(const CheckOptions& options, CheckReport& report);
