#pragma once
// One screen's state as a fleet tool wants it: the show's unit, its status
// line, its error lines since the last start, the live release, the
// checker's verdict on it and the display it shows on. Each part is read on its own: one that cannot be
// read carries its error and the others are still told.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "check/folder_check.h"
#include "show/status_line.h"
#include "status/display_view.h"
#include "status/journal_errors.h"
#include "status/live_release.h"
#include "status/unit_state.h"

struct CheckSummary {
  Verdict verdict;
  nlohmann::ordered_json document;  // the checker's own JSON document
};

struct ScreenState {
  std::string unitName;
  std::optional<UnitState> unit;
  std::string unitError;
  std::optional<StatusLine> statusLine;  // none when the show set none
  std::optional<JournalErrors> journal;  // none when the unit never started
  std::string journalError;
  std::optional<LiveRelease> release;
  std::string releaseError;
  std::optional<CheckSummary> check;
  std::string checkError;
  std::optional<DisplayView> display;
  std::string displayError;
  // Asked for with --screenshot: the file, and why it could not be taken.
  std::optional<std::string> screenshotPath;
  std::string screenshotError;

  // Every part could be read.
  bool Complete() const {
    return unitError.empty() && journalError.empty() && releaseError.empty() && checkError.empty() &&
           displayError.empty();
  }
};

// Reads it all; writes nothing.
ScreenState ReadScreenState(const std::string& unitName, const std::string& dataDirectory);
