#pragma once
// Reading a window's stored description: a readable text of our own format
// (see resources/TForm1.form). Creates the components in stored order,
// assigns their properties in stored order, fills the form's published
// fields, binds events to its published methods, and tells every component
// that loading is complete. Anything it does not know is a loud failure.

#include <string_view>

class TForm;

void LoadFormDescription(TForm& form, std::string_view text);
