#pragma once
// The syntax of a window's stored description: a readable text of our own
// format (resources/TForm1.form says how it is written), read into sections
// of named values in stored order. What the names mean is the loader's
// business (form_loader.h). Anything the reader cannot read is a loud
// failure (EReadError) that names the line.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// Raises EReadError "Window description, line <line>: <what>".
[[noreturn]] void Fail(int line, const std::string& what);

}  // namespace form_description
