#pragma once
// Puts a file in place whole, mode 0644: written under a temporary name in
// the same folder (one a collector that reads *.prom skips), synced, then
// renamed over PATH, so a reader sees the old text or the new, never a part.

#include <string>

// Throws std::runtime_error, leaving PATH as it was, when any step fails.
void WriteFileWhole(const std::string& path, const std::string& text);
