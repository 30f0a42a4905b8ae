#pragma once
// Text bound for the admin's terminal or a log: a name or a first line
// that someone else wrote may carry control characters (escape sequences,
// line ends that forge lines), which are shown as \xNN instead.

#include <string>
#include <string_view>

// Every C0 control but the line feeds that `keepLineFeeds` allows, DEL, and
// the C1 controls as UTF-8 writes them (U+0080 to U+009F) become \xNN,
// the C1 ones byte by byte; a backslash stays as it is.
std::string TerminalText(std::string_view text, bool keepLineFeeds = false);
