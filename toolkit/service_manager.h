#pragma once
// What the show tells the service manager that runs it as a notify service
// (runtime/service_notify.h): that it runs, which slide is up and the last
// failure (show/status_line.h), and, from the event loop, that the
// loop still turns. Outside a service manager nothing is sent.

#include <string>

// Opens the manager's socket, sends the first status ("no slide on
// screen") and starts the watchdog's pings when the manager asks for them:
// a GLib timeout at half its interval, so that a ping goes only while the
// loop turns, and a show stuck in a handler or on a display that answers
// no more falls silent. A socket that cannot be used is said once on
// standard error; the show runs on without it.
void StartServiceNotification();

// The show runs: its window is shown, or a box waits for a person. Only the
// first call sends.
void NotifyReady();

// The status names the slide now up, or adds the failure's message; it is
// sent when its text changed.
void NotifySlideOnScreen(unsigned number);
void NotifyFailure(const std::string& message);
