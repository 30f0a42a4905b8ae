/*
 * Holds both ends of a systemctl query: UnitStateCommand gives the words to run, and
 * ParseUnitState turns the resulting output into a UnitState. The output is split into lines, each
 * line into name and value, and Assign stores the value in the matching field. A malformed line or
 * number throws, so no half-read state is returned.
 */
#include "status/unit_state.h"

#include <charconv>
#include <stdexcept>

#include "status/text_lines.h"

// Each name needs a branch in Assign, or its value is dropped. The list is one argument to -p, so
// it must hold no spaces.
const char* const kUnitProperties =
    "ActiveState,SubState,ActiveEnterTimestamp,NRestarts,StatusText,ExecMainStatus,InvocationID";

namespace {

// Accepts a number only if it fills the whole text. from_chars stops quietly at the first foreign
// character, so "3x" is caught by the end check; empty text, overflow and, for unsigned types,
// "-1" throw as well.
template <typename Number>
Number ParseNumber(std::string_view name, std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw std::runtime_error("systemctl show: " + std::string(name) + " is not a number: \"" + std::string(text) +
                             "\"");
  }
  return value;
}

// "@1734360000" with --timestamp=unix; empty when the unit never started.
std::optional<std::int64_t> ParseTimestamp(std::string_view text) {
  if (text.empty() || text == "n/a") return std::nullopt;
  if (text.front() != '@') {
    throw std::runtime_error("systemctl show: ActiveEnterTimestamp is not a unix time: \"" + std::string(text) + "\"");
  }
  // The "@" is cut off first: "@1734360000" gives 1734360000, and "@0" gives no value.
  const auto seconds = ParseNumber<std::int64_t>("ActiveEnterTimestamp", text.substr(1));
  // The manager reports 0 for "never".
  if (seconds == 0) return std::nullopt;
  return seconds;
}

// An empty value is accepted for the text fields and the time stamp, but throws for NRestarts and
// ExecMainStatus.
void Assign(UnitState& state, std::string_view name, std::string_view value) {
  if (name == "ActiveState") {
    state.activeState = value;
  } else if (name == "SubState") {
    state.subState = value;
  } else if (name == "ActiveEnterTimestamp") {
    state.activeSince = ParseTimestamp(value);
  } else if (name == "NRestarts") {
    state.restarts = ParseNumber<std::uint64_t>(name, value);
  } else if (name == "ExecMainStatus") {
    state.mainStatus = ParseNumber<int>(name, value);
  } else if (name == "StatusText") {
    state.statusText = value;
  } else if (name == "InvocationID") {
    state.invocationId = value;
  }
  // Properties not asked for are left alone: a newer manager may add some.
}

}  // namespace

UnitState ParseUnitState(std::string_view showOutput) {
  UnitState state;
  ForEachLine(showOutput, [&](std::string_view line) {
    // Only the first "=" divides the line, so "StatusText=a=b" keeps "a=b" as its value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw std::runtime_error("systemctl show: not a property line: \"" + std::string(line) + "\"");
    }
    Assign(state, line.substr(0, equals), line.substr(equals + 1));
  });
  // This also catches empty output, for which the loop above never runs.
  if (state.activeState.empty()) throw std::runtime_error("systemctl show: no ActiveState in its output");
  return state;
}

std::vector<std::string> UnitStateCommand(const std::string& unit) {
  // ParseTimestamp relies on --timestamp=unix and throws on a time stamp written in any other
  // form.
  return {"systemctl", "--user", "show", "--timestamp=unix", "-p", kUnitProperties, unit};
}
