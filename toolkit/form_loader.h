#pragma once
// Loading a window's stored description into its form: creates the
// components in stored order, assigns their properties in stored order,
// fills the form's published fields, binds events to its published methods,
// and tells every component that loading is complete. A class, property or
// handler the loader does not know is a loud failure (EReadError), never
// skipped.

#include <string_view>

class TForm;

// Loads the description into a form whose class name it must name.
void LoadFormDescription(TForm& form, std::string_view text);
