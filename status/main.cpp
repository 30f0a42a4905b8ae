// vitrana-status [--json] [--textfile PATH] [--screenshot FILE [--thumbnail SIDE]]:
// this screen's show as a fleet tool wants it, read-only, for the show's own
// user: its unit, the slide on screen and the last error, the journal's error
// lines since the last start, the live release and the checker's verdict on
// it, and its display: lit or dark, a box open, a picture of it. Exit status
// 0 when every part could be read, 1 when some could not (the rest is still
// told), 2 for bad usage.

#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal_text.h"
#include "show/fixed_paths.h"
#include "show/unit_name.h"
#include "status/screen_state.h"
#include "status/screenshot.h"
#include "status/state_report.h"
#include "status/textfile.h"

namespace {

constexpr int kRead = 0;
constexpr int kUnread = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: vitrana-status [--json] [--textfile PATH] [--screenshot FILE [--thumbnail SIDE]]\n"
    "Tells the state of this screen's slideshow: its unit, the slide on screen, the errors\n"
    "since its last start, the live slide set and the checker's verdict on it, and whether\n"
    "its screen is lit; --screenshot writes what the screen shows as a PNG file, fitted into\n"
    "a square of SIDE pixels with --thumbnail.\n";

int BadUsage(const std::string& why) {
  std::cerr << "vitrana-status: " << TerminalText(why) << "\n" << kUsage;
  return kBadUsage;
}

// "systemctl --user" finds the user's manager through XDG_RUNTIME_DIR,
// which a login session sets but "sudo -u" or an Ansible task does not.
void DefaultRuntimeDirectory() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
  const std::string folder = "/run/user/" + std::to_string(getuid());
  if (access(folder.c_str(), X_OK) == 0) setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
}

std::optional<int> ThumbnailSide(const char* text) {
  int side = 0;
  const std::string_view digits = text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || side < 1 || side > 16384) {
    return std::nullopt;
  }
  return side;
}

// Its failure is the screenshot's alone: the rest of the report stands.
void Screenshot(ScreenState& state, const ScreenshotRequest& request) {
  if (!state.display) {
    state.screenshotError = "the display could not be found: " + state.displayError;
    return;
  }
  try {
    TakeScreenshot(*state.display, request);
  } catch (const std::exception& failure) {
    state.screenshotError = failure.what();
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  std::optional<std::string> textfile;
  std::optional<ScreenshotRequest> screenshot;
  std::optional<int> thumbnail;
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"json", no_argument, nullptr, 'j'},
                                    {"textfile", required_argument, nullptr, 't'},
                                    {"screenshot", required_argument, nullptr, 's'},
                                    {"thumbnail", required_argument, nullptr, 'n'},
                                    {nullptr, 0, nullptr, 0}};
  // "+": the first word that is not an option ends them, and is refused;
  // ":": a missing value is told apart from an unknown option.
  opterr = 0;
  for (;;) {
    const int word = optind;
    const int chosen = getopt_long(argc, argv, "+:h", kOptions, nullptr);
    if (chosen == -1) break;
    switch (chosen) {
      case 'h':
        std::cout << kUsage;
        return kRead;
      case 'j':
        json = true;
        break;
      case 't':
        textfile = optarg;
        if (textfile->empty()) return BadUsage("an empty --textfile path");
        break;
      case 's':
        if (*optarg == '\0') return BadUsage("an empty --screenshot file");
        screenshot = ScreenshotRequest{.path = optarg};
        break;
      case 'n':
        thumbnail = ThumbnailSide(optarg);
        if (!thumbnail) return BadUsage("--thumbnail takes a side in pixels, from 1 to 16384");
        break;
      case ':':
        if (optopt == 's') return BadUsage("--screenshot needs a file");
        if (optopt == 'n') return BadUsage("--thumbnail needs a side in pixels");
        return BadUsage("--textfile needs a path");
      default:
        return BadUsage("unknown argument " + std::string(argv[word]));
    }
  }
  if (optind < argc) return BadUsage("unknown argument " + std::string(argv[optind]));
  if (thumbnail && !screenshot) return BadUsage("--thumbnail goes with --screenshot");
  if (thumbnail) screenshot->thumbnail = *thumbnail;

  DefaultRuntimeDirectory();
  ScreenState state = ReadScreenState(kShowUnit, kDataDirectory);
  int status = state.Complete() ? kRead : kUnread;
  if (screenshot) {
    state.screenshotPath = screenshot->path;
    Screenshot(state, *screenshot);
    if (!state.screenshotError.empty()) {
      std::cerr << "vitrana-status: cannot take the screenshot: " << TerminalText(state.screenshotError) << "\n";
      status = kUnread;
    }
  }
  if (textfile) {
    try {
      WriteFileWhole(*textfile, FormatMetrics(state));
    } catch (const std::exception& failure) {
      std::cerr << "vitrana-status: " << TerminalText(failure.what()) << "\n";
      status = kUnread;
    }
  }
  if (json) {
    WriteJson(std::cout, state);
  } else if (!textfile) {
    WriteText(std::cout, state);
  }
  if (!state.Complete()) std::cerr << "vitrana-status: some of the state could not be read\n";
  return status;
}
