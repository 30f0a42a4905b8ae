// vitrana-check [--json] [--size WxH] [DIR]: what the show will do with a
// folder of slides. Exit status 0 when it will run without an error box, 1
// when it will open one or refuse to run, 2 for bad usage.

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "check/folder_check.h"

namespace {

constexpr int kClean = 0;
constexpr int kTrouble = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: vitrana-check [--json] [--size WxH] [DIR]\n"
    "Tells what the slideshow will do with the slide folder DIR (default /opt/marvio).\n";

// "1920x1080": both sides whole numbers from 1 to 65535.
std::optional<imaging::Size> ParseSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 1 || value > 65535) {
      return std::nullopt;
    }
    return value;
  };
  const auto width = side(text.substr(0, x));
  const auto height = side(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return imaging::Size{*width, *height};
}

int BadUsage(const std::string& why) {
  std::cerr << "vitrana-check: " << why << "\n" << kUsage;
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CheckOptions options;
  bool json = false;
  std::optional<std::string> directory;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return kClean;
    }
    if (arg == "--json") {
      json = true;
    } else if (arg == "--size") {
      if (i + 1 == argc) return BadUsage("--size needs WxH");
      const auto size = ParseSize(argv[++i]);
      if (!size) return BadUsage("not a screen size: " + std::string(argv[i]));
      options.screen = *size;
    } else if (arg.starts_with("-") && arg != "-") {
      return BadUsage("unknown option " + std::string(arg));
    } else if (directory) {
      return BadUsage("one folder at a time");
    } else {
      directory = std::string(arg);
    }
  }
  if (directory) {
    options.directory = *directory;
    if (options.directory.empty()) return BadUsage("an empty folder name");
    if (options.directory.back() != '/') options.directory += '/';
  }

  const std::unique_ptr<CheckReport> report = json ? MakeJsonReport(std::cout, options) : MakeTextReport(std::cout);
  const Verdict verdict = CheckFolder(options, *report);
  return verdict.kind == Verdict::Kind::Clean ? kClean : kTrouble;
}
