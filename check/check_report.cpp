#include "check/check_report.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

namespace {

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

class TextReport : public CheckReport {
 public:
  explicit TextReport(std::ostream& out) : out_(out) {}

  void Marker(const MarkerFinding& marker) override {
    out_ << "marker: " << marker.path;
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

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

std::string QuotedOrNull(const std::string& text) { return text.empty() ? "null" : Quoted(text); }

class JsonReport : public CheckReport {
 public:
  JsonReport(std::ostream& out, const CheckOptions& options) : out_(out) {
    document_ << "{\"directory\":" << Quoted(options.directory) << ",\"screen\":{\"width\":" << options.screen.width
              << ",\"height\":" << options.screen.height << "}";
  }

  void Marker(const MarkerFinding& marker) override {
    document_ << ",\"marker\":{\"path\":" << Quoted(marker.path) << ",\"present\":" << Bool(marker.present)
              << ",\"version\":" << (marker.present && marker.errorBox.empty() ? Quoted(marker.version) : "null")
              << ",\"error_box\":" << QuotedOrNull(marker.errorBox) << "}";
  }

  void Interval(const IntervalFinding& interval) override {
    static const char* const kKinds[] = {"interval", "stays_on_slide_1", "error_box"};
    const bool valid = interval.kind != IntervalFinding::Kind::ErrorBox;
    document_ << ",\"interval\":{\"outcome\":\"" << kKinds[static_cast<int>(interval.kind)]
              << "\",\"milliseconds\":" << (valid ? std::to_string(interval.milliseconds) : "null")
              << ",\"error_box\":" << QuotedOrNull(interval.errorBox) << "}";
  }

  void Budget(std::size_t bytes) override { document_ << ",\"decode_budget_bytes\":" << bytes; }

  void Order(const OrderFinding& order) override {
    const SlideRun& run = order.run;
    document_ << ",\"count\":" << order.count << ",\"order\":{\"text\":" << Quoted(order.text)
              << ",\"start\":" << (run.startLoad ? Load(*run.startLoad) : "null") << ",\"ticks\":[";
    for (const SlideLoad& load : run.ticks) document_ << (&load == run.ticks.data() ? "" : ",") << Load(load);
    document_ << "],\"repeat_from\":" << run.repeatFrom << "},\"slides\":[";
  }

  void Slide(const SlideFinding& slide) override {
    static const char* const kKinds[] = {"shown", "shown_empty", "error_box"};
    document_ << (firstSlide_ ? "" : ",") << "{\"number\":" << slide.number << ",\"path\":" << Quoted(slide.path)
              << ",\"outcome\":\"" << kKinds[static_cast<int>(slide.kind)] << "\"";
    if (slide.kind == SlideFinding::Kind::Shown) {
      document_ << ",\"width\":" << slide.width << ",\"height\":" << slide.height
                << ",\"kind\":" << Quoted(slide.coding) << ",\"load_ms\":" << static_cast<long>(slide.loadMilliseconds)
                << ",\"memory_bytes\":" << slide.memoryBytes << ",\"over_half_budget\":" << Bool(slide.overHalfBudget);
    }
    document_ << ",\"error_box\":" << QuotedOrNull(slide.errorBox) << "}";
    firstSlide_ = false;
  }

  void NeverShown(const NeverShownFinding& slide) override {
    never_ << (never_.tellp() == 0 ? "" : ",") << "{\"number\":" << slide.number << ",\"path\":" << Quoted(slide.path)
           << ",\"gap\":" << (slide.gap == 0 ? "null" : std::to_string(slide.gap))
           << ",\"reason\":" << Quoted(slide.reason) << "}";
  }

  void Finish(const Verdict& verdict) override {
    static const char* const kKinds[] = {"clean", "error_box", "refusal"};
    document_ << "],\"never_shown\":[" << never_.str() << "],\"verdict\":{\"outcome\":\""
              << kKinds[static_cast<int>(verdict.kind)] << "\",\"text\":" << Quoted(verdict.text) << "}}";
    out_ << document_.str() << std::endl;
  }

 private:
  static const char* Bool(bool value) { return value ? "true" : "false"; }

  // {"number":2,"outcome":"error_box"}
  static std::string Load(const SlideLoad& load) {
    static const char* const kOutcomes[] = {"shown", "shown_empty", "error_box"};
    return "{\"number\":" + std::to_string(load.number) + ",\"outcome\":\"" +
           kOutcomes[static_cast<int>(load.outcome)] + "\"}";
  }

  std::ostream& out_;
  std::ostringstream document_;
  std::ostringstream never_;
  bool firstSlide_ = true;
};

}  // namespace

std::unique_ptr<CheckReport> MakeTextReport(std::ostream& out) { return std::make_unique<TextReport>(out); }

std::unique_ptr<CheckReport> MakeJsonReport(std::ostream& out, const CheckOptions& options) {
  return std::make_unique<JsonReport>(out, options);
}
