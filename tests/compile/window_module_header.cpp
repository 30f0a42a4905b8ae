// Compiled on its own with nothing but the project's folders on the include
// path (see tests/CMakeLists.txt): the window module's interface, and every
// header of the component layer it includes, needs no GTK, GDK, GLib, Pango
// or Cairo header.
#include "ui/unit1.h"
