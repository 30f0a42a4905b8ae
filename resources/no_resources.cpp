// An empty resource table, for a build of the program that has nothing embedded.
#include "toolkit/resource.h"

std::span<const Resource> EmbeddedResources() { return {}; }
