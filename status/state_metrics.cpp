
/*
 * Renders one ScreenState as Prometheus text and returns it as a single string. FormatMetrics
 * makes a Metrics builder, writes the completeness gauge, then hands the same builder to four
 * group functions that append their families in a fixed order. Nearly every group depends on an
 * optional part of the state, and a part that is empty leaves its families out, so a missing
 * reading is an absent metric and not an invented value.
 */
#include <sstream>

#include "glib_support/glib_owners.h"
#include "status/state_report.h"

namespace {

// A label value in the text format: backslash, double quote and line feed
// escaped, and bytes that are not UTF-8 (which would make the collector
// drop the whole file) as U+FFFD.
std::string LabelValue(const std::string& text) {
  // With an explicit length, GLib treats a NUL inside the text as invalid too and replaces it. The
  // loop below stops at the first NUL, so without this it would cut such a text short.
  const GTextPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  std::string escaped;
  for (const char* c = valid.get(); *c != '\0'; ++c) {
    if (*c == '\\') {
      escaped += "\\\\";
    } else if (*c == '"') {
      escaped += "\\\"";
    } else if (*c == '\n') {
      escaped += "\\n";
    } else {
      escaped += *c;
    }
  }
  return escaped;
}

// Builds the text in call order. Family must come before the first Sample, because Sample takes
// the metric's name from the last Family call.
class Metrics {
 public:
  // Each metric once, with its HELP and TYPE lines before its samples.
  Metrics& Family(const char* name, const char* type, const char* help) {
    // The help text goes out unescaped, so it must hold no line feed or backslash.
    out_ << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n";
    name_ = name;
    return *this;
  }
  template <typename Number>
  Metrics& Sample(Number value, std::initializer_list<std::pair<const char*, std::string>> labels = {}) {
    out_ << name_;
    if (labels.size() > 0) {
      // The brace opens the list once and commas follow: labels a=x and b=y give {a="x",b="y"}.
      // With no labels the braces are left out altogether.
      const char* separator = "{";
      for (const auto& [label, value_text] : labels) {
        out_ << separator << label << "=\"" << LabelValue(value_text) << "\"";
        separator = ",";
      }
      out_ << "}";
    }
    // Integers print in full. A double would be cut to the stream's six digits, turning a start
    // time of 1734360000 into 1.73436e+09.
    out_ << " " << value << "\n";
    return *this;
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::string name_;
};

// Without a unit reading the slide and last-error families are left out as well, even if a status
// line is set.
void UnitMetrics(Metrics& m, const ScreenState& state) {
  if (!state.unit) return;
  const UnitState& unit = *state.unit;
  // Both states must match: an active unit whose sub-state is "exited" counts as 0.
  m.Family("vitrana_up", "gauge", "1 while the show's unit is active and running.")
      .Sample(unit.activeState == "active" && unit.subState == "running" ? 1 : 0);
  // The facts are in the labels and the value is a constant 1, so a change of state appears as a
  // new series and not as a new value.
  m.Family("vitrana_unit_info", "gauge", "The show's unit state as its service manager reports it.")
      .Sample(1, {{"unit", state.unitName}, {"active_state", unit.activeState}, {"sub_state", unit.subState}});
  if (unit.activeSince) {
    m.Family("vitrana_start_time_seconds", "gauge", "Unix time of the show's last start.").Sample(*unit.activeSince);
  }
  m.Family("vitrana_restarts_total", "counter", "Restarts of the show by its unit since it was last started by hand.")
      .Sample(unit.restarts);
  if (unit.mainStatus) {
    m.Family("vitrana_last_exit_status", "gauge", "Exit status of the show's last ending.").Sample(*unit.mainStatus);
  }
  // 0 cannot be mistaken for a slide, since ParseStatusLine accepts numbers from 1 only: "slide 7
  // on screen" gives 7, "no slide on screen" gives 0.
  if (state.statusLine && state.statusLine->recognised) {
    m.Family("vitrana_slide", "gauge", "Number of the slide on screen; 0: no slide.")
        .Sample(state.statusLine->slide.value_or(0));
    // The family is announced even when there is no error. The sample must follow before any other
    // Family call, or it would carry that family's name.
    m.Family("vitrana_last_error_info", "gauge", "The show's last error message, when it had one.");
    if (state.statusLine->lastError) m.Sample(1, {{"message", *state.statusLine->lastError}});
  }
}

void JournalMetrics(Metrics& m, const ScreenState& state) {
  // A journal that was read and holds no errors still gives a sample of 0; only an absent reading
  // gives none.
  if (!state.journal) return;
  m.Family("vitrana_journal_errors", "gauge", "Error lines of the show in the journal since its last start.")
      .Sample(state.journal->count);
}

void ReleaseMetrics(Metrics& m, const ScreenState& state) {
  if (state.release) {
    const LiveRelease& release = *state.release;
    m.Family("vitrana_release_info", "gauge", "The live slide set: the data folder, what it is and where it points.")
        .Sample(1, {{"path", release.path},
                    {"kind", KindName(release.kind)},
                    {"target", release.target},
                    {"release", release.name}});
  }
  if (state.check) {
    // Every verdict other than Clean counts as 0; the info metric below tells which one it was.
    m.Family("vitrana_check_ok", "gauge", "1 when the checker finds the live slides show without an error box.")
        .Sample(state.check->verdict.kind == Verdict::Kind::Clean ? 1 : 0);
    m.Family("vitrana_check_info", "gauge", "The checker's verdict on the live slides.")
        .Sample(1, {{"outcome", std::string(VerdictOutcome(state.check->verdict.kind))},
                    {"text", state.check->verdict.text}});
  }
}

void DisplayMetrics(Metrics& m, const ScreenState& state) {
  if (!state.display) return;
  const DisplayView& view = *state.display;
  m.Family("vitrana_screen_info", "gauge",
           "The show's display: its server (x11, xwayland, wayland, none), power state (on, standby, suspend, off, "
           "unknown) and screen saver (active, inactive, disabled, unknown).")
      .Sample(1, {{"server", ServerName(view.server)},
                  {"power", PowerName(view.light.power)},
                  {"screen_saver", SaverName(view.light.saver)}});
  // Lit() has three answers. When it cannot tell, the metric is left out, so 0 means a screen
  // known to be dark.
  if (const std::optional<bool> lit = view.light.Lit()) {
    m.Family("vitrana_screen_on", "gauge", "1 while the screen is powered on with no screen saver over the show.")
        .Sample(*lit ? 1 : 0);
  }
  if (view.boxOpen) {
    m.Family("vitrana_box_open", "gauge", "1 while a box (a dialog window) is open on the show's display.")
        .Sample(*view.boxOpen ? 1 : 0);
  }
}

}  // namespace

std::string FormatMetrics(const ScreenState& state) {
  Metrics m;
  // Written whatever could be read, so the output is never empty and a reader can tell a partial
  // report from a full one.
  m.Family("vitrana_status_complete", "gauge", "1 when vitrana-status could read every part of the screen's state.")
      .Sample(state.Complete() ? 1 : 0);
  UnitMetrics(m, state);
  JournalMetrics(m, state);
  ReleaseMetrics(m, state);
  DisplayMetrics(m, state);
  return m.Text();
}
