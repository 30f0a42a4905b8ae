/*
 * Turns the findings of a folder check into output in two forms. The text report writes a line as
 * each finding arrives and keeps nothing but its stream. The JSON report gathers the same findings
 * into one ordered document, whose keys come out in the order they were first set, and holds the
 * never-shown slides aside until the verdict. A subclass adds the printing, so the document can
 * also be built and read without a stream. Both expect the call order of the folder check: the
 * order of the run before its slides, and the verdict last, once.
 */
#include "check/check_report.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Decimal megabytes, not binary ones: a budget of 1 GiB, 1073741824 bytes, reads "1073.7 MB". The
// largest 64-bit count still fits the buffer.
std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string Milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f ms", ms);
  return text;
}

// Holds the stream by reference, so the stream must outlive the report.
class TextReport : public CheckReport {
 public:
  explicit TextReport(std::ostream& out) : out_(out) {}

  void Marker(const MarkerFinding& marker) override {
    out_ << "marker: " << marker.path;
    // Absence is tested first: a missing marker has an empty error box too, and would otherwise be
    // printed as present with an empty version.
    if (!marker.present) {
      out_ << " missing: the show will refuse to run";
    } else if (!marker.errorBox.empty()) {
      out_ << " present, unreadable: error box: " << marker.errorBox;
    } else {
      out_ << " present: the badge shows the version \"" << marker.version << "\"";
    }
    Line();
  }

  void Interval(const IntervalFinding& interval) override {
    out_ << "interval: ";
    switch (interval.kind) {
      case IntervalFinding::Kind::Interval:
        out_ << interval.milliseconds << " ms";
        break;
      case IntervalFinding::Kind::StaysOnSlide1:
        out_ << "0: stays on slide 1";
        break;
      case IntervalFinding::Kind::ErrorBox:
        out_ << "error box: " << interval.errorBox;
        break;
    }
    Line();
  }

  void Budget(std::size_t bytes) override {
    out_ << "decode budget: " << Megabytes(bytes) << " a slide (half this machine's memory, at most 1 GiB)";
    Line();
  }

  void Order(const OrderFinding& order) override {
    out_ << "slides: " << order.text;
    Line();
  }

  void Slide(const SlideFinding& slide) override {
    out_ << "slide " << slide.number << ": ";
    switch (slide.kind) {
      case SlideFinding::Kind::Shown:
        out_ << "shown: " << slide.width << "x" << slide.height << " " << slide.coding << ", loads in "
             << Milliseconds(slide.loadMilliseconds) << ", needs about " << Megabytes(slide.memoryBytes);
        break;
      case SlideFinding::Kind::ShownEmpty:
        out_ << "shown empty: 0 bytes, the slide area stays blank";
        break;
      case SlideFinding::Kind::ErrorBox:
        out_ << "error box: " << slide.errorBox;
        break;
    }
    Line();
    // A second line for the same slide, after its own. The folder check sets this flag only for a
    // shown slide, so it never follows an error box.
    if (slide.overHalfBudget) {
      out_ << "slide " << slide.number << ": warning: needs more than half the decode budget: a screen with less "
           << "memory may refuse it with \"JPEG error.\"";
      Line();
    }
  }

  void NeverShown(const NeverShownFinding& slide) override {
    out_ << "never shown: slide " << slide.number << " (" << slide.path << "), " << slide.reason;
    Line();
  }

  void Finish(const Verdict& verdict) override {
    out_ << "verdict: " << verdict.text;
    Line();
  }

 private:
  // Each line as soon as it is known (the slides once their order is: that
  // takes every load the show makes).
  void Line() { out_ << std::endl; }

  std::ostream& out_;
};

// A text that is empty when there is nothing to say: null in the document.
nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// Indexed by the numeric value of both the load outcome and the slide finding's kind, so the
// entries must keep the order of both enums. A value added to either needs its name here, or the
// lookup reads past the end.
constexpr const char* kLoadOutcomes[] = {"shown", "shown_empty", "error_box"};

// {"number":2,"outcome":"error_box"}
nlohmann::ordered_json Load(const SlideLoad& load) {
  return {{"number", load.number}, {"outcome", kLoadOutcomes[static_cast<int>(load.outcome)]}};
}

// Writes the document at the end: a reader gets one whole document or none.
class StreamedJsonReport : public JsonCheckReport {
 public:
  StreamedJsonReport(std::ostream& out, const CheckOptions& options) : JsonCheckReport(options), out_(out) {}

  void Finish(const Verdict& verdict) override {
    // The base adds the never-shown list and the verdict, so it has to run before the document is
    // written.
    JsonCheckReport::Finish(verdict);
    // Bytes that are not UTF-8 (a file name) become U+FFFD rather than end
    // the report.
    out_ << Document().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
  }

 private:
  std::ostream& out_;
};

}  // namespace

// Copies what it needs from the options and keeps no reference to them.
JsonCheckReport::JsonCheckReport(const CheckOptions& options) {
  document_["directory"] = options.directory;
  document_["screen"] = {{"width", options.screen.width}, {"height", options.screen.height}};
}

void JsonCheckReport::Marker(const MarkerFinding& marker) {
  // The version is null both for a missing marker and for one that failed to read. A version that
  // was read but is empty stays an empty string.
  const bool readable = marker.present && marker.errorBox.empty();
  document_["marker"] = {{"path", marker.path},
                         {"present", marker.present},
                         {"version", readable ? nlohmann::ordered_json(marker.version) : nullptr},
                         {"error_box", TextOrNull(marker.errorBox)}};
}

void JsonCheckReport::Interval(const IntervalFinding& interval) {
  // In the order of the interval finding's kinds, whose value is the index.
  static const char* const kKinds[] = {"interval", "stays_on_slide_1", "error_box"};
  // A negative interval was parsed but ends in an error box, so -5 gives null milliseconds here,
  // while 0 is kept as a number.
  const bool valid = interval.kind != IntervalFinding::Kind::ErrorBox;
  document_["interval"] = {{"outcome", kKinds[static_cast<int>(interval.kind)]},
                           {"milliseconds", valid ? nlohmann::ordered_json(interval.milliseconds) : nullptr},
                           {"error_box", TextOrNull(interval.errorBox)}};
}

void JsonCheckReport::Budget(std::size_t bytes) { document_["decode_budget_bytes"] = bytes; }

void JsonCheckReport::Order(const OrderFinding& order) {
  const SlideRun& run = order.run;
  // Made an array explicitly, so that a run without ticks gives [] and not null.
  nlohmann::ordered_json ticks = nlohmann::ordered_json::array();
  for (const SlideLoad& load : run.ticks) ticks.push_back(Load(load));
  document_["count"] = order.count;
  document_["order"] = {{"text", order.text},
                        {"start", run.startLoad ? Load(*run.startLoad) : nullptr},
                        {"ticks", std::move(ticks)},
                        {"repeat_from", run.repeatFrom}};
  // Starts the slide list afresh: slides reported before this call would be lost.
  document_["slides"] = nlohmann::ordered_json::array();
}

void JsonCheckReport::Slide(const SlideFinding& slide) {
  nlohmann::ordered_json entry = {
      {"number", slide.number}, {"path", slide.path}, {"outcome", kLoadOutcomes[static_cast<int>(slide.kind)]}};
  // The size, coding, load time and memory keys exist only for a shown slide; a reader must look
  // at the outcome before using them.
  if (slide.kind == SlideFinding::Kind::Shown) {
    entry["width"] = slide.width;
    entry["height"] = slide.height;
    entry["kind"] = slide.coding;
    // The cast drops the fraction, where the text report rounds: 12.7 ms is 12 here and "13 ms"
    // there.
    entry["load_ms"] = static_cast<long>(slide.loadMilliseconds);
    entry["memory_bytes"] = slide.memoryBytes;
    entry["over_half_budget"] = slide.overHalfBudget;
  }
  entry["error_box"] = TextOrNull(slide.errorBox);
  document_["slides"].push_back(std::move(entry));
}

void JsonCheckReport::NeverShown(const NeverShownFinding& slide) {
  // Gap 0 means the slide is left out for another reason than a missing number, and is written as
  // null.
  neverShown_.push_back({{"number", slide.number},
                         {"path", slide.path},
                         {"gap", slide.gap == 0 ? nullptr : nlohmann::ordered_json(slide.gap)},
                         {"reason", slide.reason}});
}

void JsonCheckReport::Finish(const Verdict& verdict) {
  // Keeps the key present, as an empty list, when no order was reported.
  if (!document_.contains("slides")) document_["slides"] = nlohmann::ordered_json::array();
  // Moves the list out, so a second call would not write it again.
  document_["never_shown"] = std::move(neverShown_);
  document_["verdict"] = {{"outcome", VerdictOutcome(verdict.kind)}, {"text", verdict.text}};
}

std::unique_ptr<CheckReport> MakeTextReport(std::ostream& out) { return std::make_unique<TextReport>(out); }

std::unique_ptr<CheckReport> MakeJsonReport(std::ostream& out, const CheckOptions& options) {
  return std::make_unique<StreamedJsonReport>(out, options);
}
