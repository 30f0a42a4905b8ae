/*
 * Takes the title from the target of the running executable's /proc link, or from GLib's program
 * name when that fails, and computes it once, on the first call.
 */
#include "toolkit/program_title.h"

#include <glib.h>

#include <filesystem>

namespace {

std::string ExecutableStem() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) {
    const gchar* name = g_get_prgname();
    path = name ? name : "";
  }
  return path.stem().string();
}

}  // namespace

const std::string& ProgramTitle() {
  static const std::string title = ExecutableStem();
  return title;
}
