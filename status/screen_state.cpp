/*
 * Collects the parts of a screen's state one after another into a single ScreenState. ReadPart
 * runs each reader and turns its exception into that part's error text, so the next part still
 * runs. The unit is read before the journal, which takes its start time from it.
 */
#include "status/screen_state.h"

#include <exception>
#include <sstream>

#include "check/check_report.h"
#include "status/command.h"

namespace {

void ReadUnit(ScreenState& state) {
  const CommandResult shown = RunCommand(UnitStateCommand(state.unitName));
  if (shown.exitStatus != 0) throw std::runtime_error(DescribeFailure("systemctl", shown));
  state.unit = ParseUnitState(shown.output);
  if (!state.unit->statusText.empty()) state.statusLine = ParseStatusLine(state.unit->statusText);
}

void ReadJournal(ScreenState& state) {
  // Without a start time there is nothing to ask for: the journal stays none and has no error of
  // its own, even when reading the unit failed.
  if (!state.unit || !state.unit->activeSince) return;
  // Read as it comes: weeks of errors would not fit in memory at once.
  JournalErrorsReader reader;
  const CommandResult ended = StreamCommand(JournalErrorsCommand(state.unitName, *state.unit->activeSince),
                                            [&](std::string_view piece) { reader.Take(piece); });
  // Tested before Finish, so that a failed journalctl is told by its own failure and not by a
  // complaint about its output.
  if (ended.exitStatus != 0) throw std::runtime_error(DescribeFailure("journalctl", ended));
  state.journal = reader.Finish();
}

void ReadDisplay(ScreenState& state) {
  const CommandResult shown = RunCommand(SessionEnvironmentCommand());
  if (shown.exitStatus != 0) throw std::runtime_error(DescribeFailure("systemctl", shown));
  state.display = ReadDisplayView(ParseSessionEnvironment(shown.output));
}

void CheckRelease(ScreenState& state, const std::string& dataDirectory) {
  CheckOptions options;
  options.directory = dataDirectory;
  JsonCheckReport report(options);
  CheckSummary summary;
  summary.verdict = CheckFolder(options, report);
  summary.document = report.Document();
  // Stored last: if the check throws, state.check stays none beside its error.
  state.check = std::move(summary);
}

// Runs one part's reader and keeps its failure as that part's error.
template <typename Reader>
void ReadPart(std::string& error, Reader read) {
  try {
    read();
  } catch (const std::exception& failure) {
    error = failure.what();
    // Complete() takes an empty error for success, so an exception without text needs some.
    if (error.empty()) error = "unknown failure";
  }
}

}  // namespace

ScreenState ReadScreenState(const std::string& unitName, const std::string& dataDirectory) {
  ScreenState state;
  state.unitName = unitName;
  ReadPart(state.unitError, [&] { ReadUnit(state); });
  ReadPart(state.journalError, [&] { ReadJournal(state); });
  std::string folder = dataDirectory;
  // lstat on a path ending in a slash follows the link and would report a folder; "/" itself is
  // kept.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ReadPart(state.releaseError, [&] { state.release = ReadLiveRelease(folder); });
  ReadPart(state.checkError, [&] { CheckRelease(state, dataDirectory); });
  ReadPart(state.displayError, [&] { ReadDisplay(state); });
  return state;
}
