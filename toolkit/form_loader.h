#pragma once
// Loading a window's stored description into its form: creates the
// components in stored order, assigns their properties in stored order,
// fills the form's published fields, binds events to its published methods,
// and tells every component that loading is complete. A class, property or
// handler the loader does not know is a loud failure (EReadError), never
// skipped.

#include <optional>
#include <string_view>

class TForm;

// A form class of the program must find its stored description.
extern bool RequireDerivedFormResource;

// Creates the form from the stored description found by its class name
// ("TForm1.form"), then lets the form finish its creation. Raises
// EResNotFound when there is none and RequireDerivedFormResource is set.
void ConstructForm(TForm& form, bool applicationScaled);
// The same from the given description, or with none.
void ConstructForm(TForm& form, std::optional<std::string_view> description, bool applicationScaled);

// Loads the description into a form whose class name it must name.
void LoadFormDescription(TForm& form, std::string_view text);
