// Any text as a window description: the reader gives a document whose every
// component has a name and a class, or fails with its own error naming the
// line; nothing else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "runtime/exceptions.h"
#include "toolkit/form_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const form_description::Document document = form_description::Parse(text);
    fuzz::Require(!document.components.empty(), "a document without a window");
    int lastLine = 0;
    for (const auto& component : document.components) {
      fuzz::Require(!component.name.empty() && !component.className.empty(), "a component without a name");
      fuzz::Require(component.line > lastLine, "components out of line order");
      lastLine = component.line;
      for (const auto& property : component.properties) {
        fuzz::Require(!property.name.empty(), "a property without a name");
        fuzz::Require(property.line > lastLine, "properties out of line order");
        lastLine = property.line;
      }
    }
  } catch (const EReadError& e) {
    fuzz::Require(e.Message().starts_with("Window description, line "), "message: " + e.Message());
  }
  return 0;
}
