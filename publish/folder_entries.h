#pragma once
// The names in an open folder, read through a descriptor of their own so
// that the folder's descriptor stays where it is.

#include <string>
#include <vector>

namespace publish {

// "." and ".." left out; shownPath names the folder in errors.
std::vector<std::string> FolderEntries(int dirFd, const std::string& shownPath);

}  // namespace publish
