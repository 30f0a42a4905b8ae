#pragma once
// What ends the show when its X connection is lost (the session ended, the
// server stopped): GDK's own handler ends the process with status 1, which
// the unit takes for a failure and restarts, in a loop on a display that
// will not come back until the start limit.

// Makes a lost connection end the process with this status, after a line
// for the journal. Call after GTK is initialised: it replaces GDK's handler.
void EndOnLostDisplay(int status);
