/*
 * Scans the embedded table in order; the first exact name match wins.
 */
#include "toolkit/resource.h"

const Resource* FindResource(std::string_view name) {
  for (const Resource& resource : EmbeddedResources()) {
    if (resource.name == name) return &resource;
  }
  return nullptr;
}
