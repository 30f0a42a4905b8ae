// vitrana-check [--json] [--size WxH] [DIR]: what the show will do with a
// folder of slides. Exit status 0 when it will run without an error box, 1
// when it will open one or refuse to run, 2 for bad usage.

#include <getopt.h>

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

// The option getopt_long did not know: a short one by its letter (it may
// stand in a group), a long one as written.
std::string UnknownOption(char** argv) {
  if (optopt > 0 && optopt < 256) return std::string("-") + static_cast<char>(optopt);
  return argv[optind - 1];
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
  enum : int { kJson = 256, kSize };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"json", no_argument, nullptr, kJson},
                                    {"size", required_argument, nullptr, kSize},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages are ours
  for (int opt; (opt = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case 'h':
        std::cout << kUsage;
        return kClean;
      case kJson:
        json = true;
        break;
      case kSize: {
        const auto size = ParseSize(optarg);
        if (!size) return BadUsage("not a screen size: " + std::string(optarg));
        options.screen = *size;
        break;
      }
      case ':':
        return BadUsage("--size needs WxH");
      default:
        return BadUsage("unknown option " + UnknownOption(argv));
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (directory) return BadUsage("one folder at a time");
    directory = std::string(argv[i]);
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
