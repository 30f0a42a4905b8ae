#pragma once
// What ends the show when its X connection is lost. Two cases look alike
// from inside and call for opposite answers from the unit: the display
// itself went away (the session ended, the server stopped), when starting
// again could only fail until the start limit; or only this connection was
// closed while the display lives (a window manager's force-quit or xkill,
// an Xwayland that its compositor starts again), when the show belongs back
// on the screen. GDK's own handler ends with status 1 in both.

// Makes a lost connection end the process, after a line for the journal:
// with `goneStatus` when the display cannot be reached again within a few
// tenths of a second (or another screen answers there), else with
// `closedStatus`. Call after GTK is initialised: it
// replaces GDK's handler.
void EndOnLostDisplay(int goneStatus, int closedStatus);
