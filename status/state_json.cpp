/*
 * Writes the state as one line of JSON. The helpers above WriteJson each build the value for one
 * part, and WriteJson joins them under fixed keys. A part that was not read keeps its error and
 * mostly leaves its other keys out, while a value missing from a part that was read is null.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "status/state_report.h"

namespace {

using nlohmann::json;

// Empty text and null are the same to the reader of the report: no error is null, not "".
json OrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

template <typename T>
json OrNull(const std::optional<T>& value) {
  // Tests whether a value is there, not the value: an optional holding false gives false, and only
  // an empty one gives null.
  return value ? json(*value) : json(nullptr);
}

json UnitJson(const ScreenState& state) {
  json unit = {{"name", state.unitName}, {"error", OrNull(state.unitError)}};
  // The name and error are still told; the keys below are then absent, not null.
  if (!state.unit) return unit;
  const UnitState& u = *state.unit;
  unit["active_state"] = u.activeState;
  unit["sub_state"] = u.subState;
  unit["since_unix"] = OrNull(u.activeSince);
  unit["since"] = u.activeSince ? json(UtcTime(*u.activeSince)) : json(nullptr);
  unit["restarts"] = u.restarts;
  unit["main_status"] = OrNull(u.mainStatus);
  unit["invocation_id"] = OrNull(u.invocationId);
  return unit;
}

json StatusJson(const ScreenState& state) {
  // Null both when the show set no status and when the unit could not be read; the unit's error
  // tells which.
  if (!state.statusLine) return nullptr;
  const StatusLine& line = *state.statusLine;
  return {{"raw", line.raw},
          {"recognised", line.recognised},
          {"slide", OrNull(line.slide)},
          {"last_error", OrNull(line.lastError)}};
}

json JournalJson(const ScreenState& state) {
  json journal = {{"error", OrNull(state.journalError)}};
  // A null count means not read or never started, as the error tells, while 0 means started
  // without errors. latest stays an array, so a consumer can loop over it in either case.
  if (!state.journal) {
    journal["count"] = nullptr;
    journal["latest"] = json::array();
    return journal;
  }
  // The count may exceed the list: 250 errors give 250 here and the last ten below.
  journal["count"] = state.journal->count;
  json latest = json::array();
  for (const JournalLine& line : state.journal->latest) {
    latest.push_back({{"time_unix", line.time}, {"time", UtcTime(line.time)}, {"message", line.message}});
  }
  journal["latest"] = std::move(latest);
  return journal;
}

json ReleaseJson(const ScreenState& state) {
  json release = {{"error", OrNull(state.releaseError)}};
  if (!state.release) return release;
  const LiveRelease& r = *state.release;
  release["path"] = r.path;
  release["kind"] = KindName(r.kind);
  // Target and name are filled for a link only, so they are null for a plain folder.
  release["target"] = OrNull(r.target);
  release["name"] = OrNull(r.name);
  release["target_exists"] = r.targetExists;
  return release;
}

json CheckJson(const ScreenState& state) {
  json check = {{"error", OrNull(state.checkError)}};
  if (!state.check) return check;
  // True for a Clean verdict alone; the outcome tells the other kinds apart.
  check["ok"] = state.check->verdict.kind == Verdict::Kind::Clean;
  check["outcome"] = VerdictOutcome(state.check->verdict.kind);
  check["text"] = state.check->verdict.text;
  // The checker's own document, whole.
  check["report"] = state.check->document;
  return check;
}

json DisplayJson(const ScreenState& state) {
  json display = {{"error", OrNull(state.displayError)}};
  if (!state.display) return display;
  const DisplayView& view = *state.display;
  display["server"] = ServerName(view.server);
  display["x_display"] = OrNull(view.xDisplay);
  display["wayland_display"] = OrNull(view.waylandDisplay);
  display["power"] = PowerName(view.light.power);
  display["dpms_enabled"] = OrNull(view.light.dpmsEnabled);
  display["screen_saver"] = SaverName(view.light.saver);
  display["lit"] = OrNull(view.light.Lit());
  display["box_open"] = OrNull(view.boxOpen);
  return display;
}

}  // namespace

void WriteJson(std::ostream& out, const ScreenState& state) {
  // This json type keeps its keys sorted by name, so the order written here is not the order in
  // the output, and the checker's ordered document is sorted too once it is put in.
  json document = {{"complete", state.Complete()},  {"unit", UnitJson(state)},       {"status_line", StatusJson(state)},
                   {"journal", JournalJson(state)}, {"release", ReleaseJson(state)}, {"check", CheckJson(state)},
                   {"display", DisplayJson(state)}};
  // The key exists only when a screenshot was asked for; a null error in it means that the file
  // was written.
  if (state.screenshotPath) {
    document["screenshot"] = {{"file", *state.screenshotPath}, {"error", OrNull(state.screenshotError)}};
  }
  // Bytes that are not UTF-8 (a file name, a message) become U+FFFD rather
  // than end the report.
  out << document.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
}
