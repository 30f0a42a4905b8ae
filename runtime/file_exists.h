#pragma once

#include <string>

// True exactly when an entry of any kind exists under the path and can be
// reached, symbolic links followed: a dangling link counts as absent. Needs
// no right to read the entry itself.
bool FileExists(const std::string& path);
