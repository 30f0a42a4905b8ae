#pragma once
// Removing a folder and what it holds, without following any link in it,
// in bounded memory and descriptors however deep or wide it is.

#include <cstddef>
#include <string>

namespace publish {

// Deeper than this no slide folder goes; a deeper tree is left as it is.
inline constexpr std::size_t kDeepestRemoval = 64;

// Removes dirFd/name (a folder, or anything else, which is unlinked).
// Returns false, having removed what it could, when the tree is deeper than
// maxDepth; other failures throw. shownPath names it in errors.
bool RemoveTree(int dirFd, const std::string& name, const std::string& shownPath,
                std::size_t maxDepth = kDeepestRemoval);

}  // namespace publish
