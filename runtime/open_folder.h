#pragma once
// A folder looked up once and then held by its descriptor: every name
// tested or opened in it afterwards is found in that same folder, even when
// its path has meanwhile been made to lead elsewhere (a link swapped over
// to another folder).

#include <string>

#include "runtime/unique_fd.h"

class OpenFolder {
 public:
  // `path` as the folder's files are named, with its trailing "/". A folder
  // that cannot be reached holds nothing: every name in it is absent.
  explicit OpenFolder(std::string path);

  const std::string& Path() const { return path_; }
  // FileExists for Path() + name, looked up in the folder held.
  bool Exists(const std::string& name) const;
  // OpenForReading for Path() + name, opened in the folder held.
  int OpenForReading(const std::string& name) const;

 private:
  std::string path_;
  UniqueFd folder_;
};
