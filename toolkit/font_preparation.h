#pragma once
// The labels' font map, made on a second thread while the main thread
// starts GTK and builds the window. Reading fontconfig's configuration and
// font list and opening the faces the stored window descriptions name reads
// none of the show's files and touches no GTK object, so it need not wait
// its turn on the main thread.

#include <pango/pango.h>

// Starts the work; called once, at process start, before GTK is started.
void StartFontPreparation();

// For the main thread: the prepared font map, made its default for Pango
// (waits until it is ready); nullptr when no preparation was started, or
// it failed (the caller then uses Pango's default map as it comes).
PangoFontMap* PreparedFontMap();

// Waits until a preparation that was started has ended. The process must
// not end while the second thread still shapes text: the font libraries
// free their tables as the process ends, from under it.
void FinishFontPreparation();
