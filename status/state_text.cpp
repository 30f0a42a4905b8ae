/*
 * Writes the screen's state as lines for people. WriteText runs four section writers in a fixed
 * order: unit, journal, release and display. Each looks at its own optional part of the state and,
 * where that is empty, mostly prints the reason in place of the facts, so one failed reading does
 * not hide the others. UtcTime is the one helper visible outside, through the report's header.
 */
#include <ctime>
#include <ostream>

#include "runtime/terminal_text.h"
#include "status/state_report.h"

// 0 gives "1970-01-01T00:00:00Z". A time whose year does not fit the tm structure makes gmtime_r
// fail, and the result is then "@" and the plain number, so the caller gets a usable text either
// way.
std::string UtcTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  char text[32] = "";
  if (gmtime_r(&time, &utc) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
    return "@" + std::to_string(seconds);
  }
  return text;
}

namespace {

// Every text that comes from elsewhere (the manager, the show, the journal,
// file names) is shown with its control characters as \xNN: an escape
// sequence never reaches the terminal, and a line feed inside a message
// never starts a line of its own.
std::string Shown(std::string_view text) { return TerminalText(text); }

// Prints the unit line, then what the show says is on screen. A failed unit reading ends the
// section early, so no screen line follows it.
void UnitLines(std::ostream& out, const ScreenState& state) {
  if (!state.unit) {
    out << "unit: " << Shown(state.unitName) << ": cannot read: " << Shown(state.unitError) << "\n";
    return;
  }
  const UnitState& unit = *state.unit;
  out << "unit: " << Shown(state.unitName) << " " << Shown(unit.activeState) << " (" << Shown(unit.subState) << ")";
  if (unit.activeSince) out << " since " << UtcTime(*unit.activeSince);
  // Only exactly 1 takes the singular: "0 restarts", "1 restart", "2 restarts".
  out << ", " << unit.restarts << (unit.restarts == 1 ? " restart" : " restarts");
  if (unit.mainStatus) out << ", last exit status " << *unit.mainStatus;
  out << "\n";
  // Three cases: no status line at all, a text that did not parse, which is quoted as it came, and
  // a parsed one. The last error can appear only in the third, as ParseStatusLine drops it when
  // the form is not recognised.
  if (!state.statusLine) {
    out << "screen: no status line from the show\n";
  } else if (!state.statusLine->recognised) {
    out << "screen: \"" << Shown(state.statusLine->raw) << "\" (not the show's form)\n";
  } else {
    out << "screen: "
        << (state.statusLine->slide ? "slide " + std::to_string(*state.statusLine->slide) : std::string("no slide"))
        << " on screen\n";
    if (state.statusLine->lastError) out << "last error: " << Shown(*state.statusLine->lastError) << "\n";
  }
}

void JournalLines(std::ostream& out, const ScreenState& state) {
  // The error is tested first, so it wins even if a journal is set. With neither, the show has not
  // started, but that is said only when the unit was read; otherwise nothing is printed here,
  // since UnitLines has already reported the failure.
  if (!state.journalError.empty()) {
    out << "journal: cannot read: " << Shown(state.journalError) << "\n";
  } else if (state.journal) {
    out << "journal: " << state.journal->count << " error line" << (state.journal->count == 1 ? "" : "s")
        << " since the last start\n";
    for (const JournalLine& line : state.journal->latest)
      out << "  " << UtcTime(line.time) << " " << Shown(line.message) << "\n";
  } else if (state.unit) {
    out << "journal: the show has not started since the manager began\n";
  }
}

void ReleaseLines(std::ostream& out, const ScreenState& state) {
  if (!state.release) {
    out << "release: cannot read: " << Shown(state.releaseError) << "\n";
  } else {
    const LiveRelease& release = *state.release;
    out << "release: " << Shown(release.path);
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. A link whose target is gone reads "release: PATH -> TARGET
    // (missing!)".
    switch (release.kind) {
      case LiveRelease::Kind::Link:
        out << " -> " << Shown(release.target) << (release.targetExists ? "" : " (missing!)");
        break;
      case LiveRelease::Kind::Folder:
        out << " is a plain folder (not published)";
        break;
      case LiveRelease::Kind::Missing:
        out << " is missing";
        break;
      case LiveRelease::Kind::Other:
        out << " is neither a folder nor a link";
        break;
    }
    out << "\n";
  }
  // The check is reported apart from the release, so its line appears even when the release could
  // not be read.
  if (state.check) {
    out << "check: " << Shown(state.check->verdict.text) << "\n";
  } else {
    out << "check: cannot run: " << Shown(state.checkError) << "\n";
  }
}

// ":0", ":1 (XWayland on wayland-0)", "Wayland wayland-0".
std::string DisplayName(const DisplayView& view) {
  // The names are joined raw here; the caller passes the result through Shown. The default case
  // does not meet Unnamed, because DisplayLines handles that server before it calls this.
  switch (view.server) {
    case DisplayServer::Wayland:
      return "Wayland " + view.waylandDisplay;
    case DisplayServer::XWayland:
      return view.xDisplay + " (XWayland" + (view.waylandDisplay.empty() ? "" : " on " + view.waylandDisplay) + ")";
    default:
      return view.xDisplay;
  }
}

void DisplayLines(std::ostream& out, const ScreenState& state) {
  if (!state.display) {
    out << "display: cannot read: " << Shown(state.displayError) << "\n";
  } else if (state.display->server == DisplayServer::Unnamed) {
    out << "display: none named in the user manager's environment\n";
  } else {
    const DisplayView& view = *state.display;
    const ScreenLight& light = view.light;
    // An empty value means the light could not be judged, so it must be tested before it is read:
    // the three outcomes print as "lit", "dark" and "lit or dark unknown".
    const std::optional<bool> lit = light.Lit();
    out << "display: " << Shown(DisplayName(view)) << ", screen "
        << (lit ? (*lit ? "lit" : "dark") : "lit or dark unknown") << " (power " << PowerName(light.power)
        << ", screen saver " << SaverName(light.saver) << ")";
    // Nothing is said about a box when the reading is absent, so "no box open" is a real answer.
    if (view.boxOpen) out << (*view.boxOpen ? ", a box is open" : ", no box open");
    out << "\n";
  }
  // The line appears only when a path is set. A non-empty error then takes the place of the path.
  if (state.screenshotPath) {
    out << "screenshot: "
        << Shown(state.screenshotError.empty() ? *state.screenshotPath : "cannot take: " + state.screenshotError)
        << "\n";
  }
}

}  // namespace

void WriteText(std::ostream& out, const ScreenState& state) {
  UnitLines(out, state);
  JournalLines(out, state);
  ReleaseLines(out, state);
  DisplayLines(out, state);
  // Pushes the lines out of the stream's buffer before returning, so the caller need not flush.
  out.flush();
}
