#pragma once
// Files embedded in the executable at build time (see resources/).

#include <span>
#include <string_view>

struct Resource {
  std::string_view name;  // file name, without directory
  std::span<const unsigned char> bytes;
};

// Defined by the generated table the executable links in.
std::span<const Resource> EmbeddedResources();

// The embedded file of that name, or nullptr.
const Resource* FindResource(std::string_view name);
