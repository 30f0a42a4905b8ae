/*
 * Gives a test its own temporary directory, made on construction and removed with everything in it
 * on destruction. The helpers join the names they are given to that directory's path, so a test
 * can write, read back and inspect links by relative name.
 */
#pragma once
// A scratch parent folder standing in for /opt in the publish tests.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "publish/release_store.h"

class ScratchSite {
 public:
  ScratchSite() {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char name[] = "/tmp/vitrana-publish-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~ScratchSite() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchSite(const ScratchSite&) = delete;
  ScratchSite& operator=(const ScratchSite&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  publish::SiteLayout Layout() const { return {.parent = path_}; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // An entry that is missing or is not a link yields an empty string, because this overload
  // reports through the error code instead of throwing.
  std::string LinkOf(const std::string& name) const {
    std::error_code error;
    return std::filesystem::read_symlink(*this / name, error).string();
  }

 private:
  std::string path_;
};
