#pragma once
// Reading a window's stored description: a readable text of our own format
// (resources/TForm1.form says how it is written). Loading creates the
// components in stored order, assigns their properties in stored order,
// fills the form's published fields, binds events to its published methods,
// and tells every component that loading is complete. Anything the reader
// does not know is a loud failure (EReadError), never skipped.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TForm;

namespace form_description {

struct Identifier {
  std::string name;
  bool operator==(const Identifier&) const = default;
};
struct Set {
  std::vector<std::string> members;
  bool operator==(const Set&) const = default;
};
// A picture stored in a file beside the description.
struct PictureFile {
  std::string className;
  std::string fileName;
  bool operator==(const PictureFile&) const = default;
};
using Value = std::variant<long long, Identifier, std::string, Set, PictureFile>;

struct Property {
  std::string name;
  Value value;
  int line = 0;
};

struct Component {
  std::string name;
  std::string className;
  std::vector<Property> properties;  // in stored order
  int line = 0;
};

// The window first, then the components it owns in creation order.
struct Document {
  std::vector<Component> components;
};

Document Parse(std::string_view text);

}  // namespace form_description

// Loads the description into a form whose class name it must name.
void LoadFormDescription(TForm& form, std::string_view text);
