#pragma once
// A long decode says now and then that it moves on, so that whoever
// watches the program (a service manager's watchdog) can tell a slow
// picture from a hung one. The decoder calls the handler on its own thread,
// as often as its library reports progress; the handler decides how often
// that is worth telling.

namespace imaging {

using DecodeProgressHandler = void (*)();

// nullptr: nobody listens (the default).
void SetDecodeProgressHandler(DecodeProgressHandler handler);
void ReportDecodeProgress();

}  // namespace imaging
