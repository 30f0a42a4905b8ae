#pragma once
// The show's one-line status as its service manager keeps it: "slide N on
// screen" or "no slide on screen", with "; last error: MESSAGE" after a
// failure.

#include <optional>
#include <string>
#include <string_view>

struct StatusLine {
  std::string raw;
  bool recognised = false;        // the text has the show's form
  std::optional<unsigned> slide;  // the slide on screen; none: no slide
  std::optional<std::string> lastError;
};

StatusLine ParseStatusLine(std::string_view text);
