// vitrana-publish [--force] [--keep N] [--restart] SRC
// vitrana-publish --rollback [--restart]
//
// Puts a whole slide set live in one step: checks SRC by the show's rules,
// copies it into a new release beside the data folder and renames a new
// link over /opt/marvio. Exit status 0 when the slides went live, 1 when
// refused or failed (nothing changed), 2 for bad usage.

#include <fcntl.h>
#include <getopt.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "check/folder_check.h"
#include "publish/publish_error.h"
#include "publish/release_store.h"
#include "publish/show_restart.h"
#include "publish/slide_set.h"
#include "publish/source_folder.h"
#include "runtime/terminal_text.h"
#include "show/fixed_paths.h"

namespace {

using namespace publish;

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kBadUsage = 2;
constexpr unsigned kDefaultKeep = 3;

constexpr const char* kUsage =
    "usage: vitrana-publish [--force] [--keep N] [--restart] SRC\n"
    "       vitrana-publish --rollback [--restart]\n"
    "Puts the slide folder SRC live as /opt/marvio in one step, or goes back to the\n"
    "release before the live one.\n";

struct Options {
  bool force = false;
  bool rollback = false;
  bool restart = false;
  unsigned keep = kDefaultKeep;
  std::optional<std::string> source;
};

struct UsageError {
  std::string why;
};

std::optional<unsigned> ParseKeep(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

constexpr option kLongOptions[] = {
    {"force", no_argument, nullptr, 'f'},   {"rollback", no_argument, nullptr, 'r'},
    {"restart", no_argument, nullptr, 's'}, {"keep", required_argument, nullptr, 'k'},
    {"help", no_argument, nullptr, 'h'},    {nullptr, 0, nullptr, 0},
};

// The option that getopt_long could not take, as it was written.
std::string RejectedOption(char** argv) {
  if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
  return argv[optind - 1];
}

// Every argument is read before the first mistake is told, so that --help
// anywhere shows the usage.
Options ParseOptions(int argc, char** argv, bool& help) {
  Options options;
  std::optional<UsageError> mistake;
  const auto note = [&](std::string why) {
    if (!mistake) mistake = UsageError{std::move(why)};
  };
  opterr = 0;  // the messages are ours
  for (int option; (option = getopt_long(argc, argv, ":h", kLongOptions, nullptr)) != -1;) {
    switch (option) {
      case 'f':
        options.force = true;
        break;
      case 'r':
        options.rollback = true;
        break;
      case 's':
        options.restart = true;
        break;
      case 'h':
        help = true;
        break;
      case 'k':
        if (const auto keep = ParseKeep(optarg)) {
          options.keep = *keep;
        } else {
          note("--keep needs a whole number from 1: " + std::string(optarg));
        }
        break;
      case ':':
        note("--keep needs a number");
        break;
      default:
        note("unknown option " + RejectedOption(argv));
        break;
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-") {
      note("unknown option -");
    } else if (options.source) {
      note("one folder at a time");
    } else {
      options.source = std::string(argv[i]);
    }
  }
  if (mistake) throw *mistake;
  if (options.rollback && (options.source || options.force)) throw UsageError{"--rollback takes no folder"};
  if (!options.rollback && !options.source) throw UsageError{"which folder?"};
  if (options.source && options.source->empty()) throw UsageError{"an empty folder name"};
  return options;
}

std::string UserName(uid_t uid) {
  if (const passwd* user = getpwuid(uid)) return user->pw_name;
  return "uid " + std::to_string(uid);
}

// Root, or the owner of the live slides; anyone else is told so.
void RequireRights(const ReleaseStore& store) {
  const uid_t me = geteuid();
  if (me == 0 || me == store.Live().owner) return;
  throw PublishError("only root or the owner of " + store.Layout().DataPath() + " (" + UserName(store.Live().owner) +
                     ") may publish; you are " + UserName(me));
}

// Root restarts the show of the data folder's owner; a root-owned data
// folder names no such user, so that is refused before anything changes.
std::vector<std::string> PlanRestart(const ReleaseStore& store) {
  const bool asRoot = geteuid() == 0;
  if (asRoot && store.Live().owner == 0) {
    throw PublishError("--restart as root restarts the show of the data folder's owner, and " +
                       store.Layout().DataPath() +
                       " belongs to root: run \"systemctl --user restart vitrana\" as the show's user instead");
  }
  return RestartCommand(asRoot, asRoot ? UserName(store.Live().owner) : "");
}

std::string Quoted(const std::optional<std::string>& line) { return line ? "\"" + *line + "\"" : "none"; }

// Every line of the program's output passes here: names and first lines
// come from files that others may have written.
void Say(std::ostream& out, const std::string& text, bool keepLineFeeds = false) {
  out << TerminalText(text, keepLineFeeds) << "\n";
}

void TellInterval(const std::optional<std::string>& before, const std::optional<std::string>& after, bool restart) {
  if (before == after) return;
  Say(std::cout, "publish: time.cfg changed (" + Quoted(before) + " -> " + Quoted(after) +
                     "): the show reads it only when it starts, so it takes effect at its next start" +
                     (restart ? "; restarting it now" : " (--restart restarts it now)"));
}

void Restart(const std::optional<std::vector<std::string>>& command) {
  if (!command) return;
  RunCommand(*command);
  Say(std::cout, "publish: the show was restarted");
}

void TellNotices(const ReleaseStore& store) {
  for (const std::string& notice : store.Notices()) Say(std::cout, "publish: " + notice);
}

// The checker's report on the copy, told as if of the source folder itself.
void TellReport(const std::string& report, const std::string& copyPath, const std::string& source) {
  std::string text = report;
  const std::string copy = copyPath + "/";
  for (std::size_t at = text.find(copy); at != std::string::npos; at = text.find(copy, at + source.size() + 1)) {
    text.replace(at, copy.size(), source + "/");
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) Say(std::cout, text, true);
}

// Judges the copy that will go live, byte for byte what the show will read:
// the source could change between a look and a copy.
bool AcceptCopy(const std::string& copyPath, const SourceFolder& source, const SlideSet& set, bool force) {
  CheckOptions check;
  check.directory = copyPath + "/";
  std::ostringstream report;
  const Verdict verdict = CheckFolder(check, *MakeTextReport(report));
  TellReport(report.str(), copyPath, source.Name());
  if (verdict.kind != Verdict::Kind::Clean) {
    if (!force) {
      std::cout.flush();
      Say(std::cerr, "vitrana-publish: refused: the show would not run " + source.Name() +
                         " cleanly (see above); nothing changed. --force publishes it anyway.");
      return false;
    }
    Say(std::cout, "publish: --force: publishing although the show will not run it cleanly");
  }
  for (const SkippedEntry& skipped : set.skipped) {
    Say(std::cout, "publish: skipped " + source.PathOf(skipped.name) + ": " + skipped.reason);
  }
  return true;
}

int Publish(const Options& options) {
  ReleaseStore store{SiteLayout{}};
  RequireRights(store);
  std::optional<std::vector<std::string>> restart;
  if (options.restart) restart = PlanRestart(store);

  // Read with the rights of the user the slides will belong to.
  const uid_t owner = store.Live().owner;
  const SourceFolder source(*options.source, RightsToReadAs(owner), owner);
  const SlideSet set = SelectSlideSet(source.Fd(), source.Name());
  const std::optional<std::string> intervalBefore = store.LiveFirstLine(kIntervalFileName);
  std::optional<std::string> release;
  try {
    store.Prepare(Clock::now());
    TellNotices(store);
    release = store.CopyIn(source, set.files, Clock::now(), [&](const std::string& copyPath) {
      return AcceptCopy(copyPath, source, set, options.force);
    });
  } catch (const PublishError&) {
    store.Abandon();
    throw;
  }
  if (!release) {
    store.Abandon();
    return kRefused;
  }
  store.GoLive(*release);
  Say(std::cout, "publish: " + store.Layout().DataPath() + " now shows " + store.Layout().ReleasePath(*release) + " (" +
                     std::to_string(set.files.size()) + " files from " + source.Name() + ")");
  if (store.FirstRelease()) {
    Say(std::cout,
        "publish: the slides that were live are kept as " + store.Layout().ReleasePath(*store.FirstRelease()));
  }
  const std::size_t noticesBefore = store.Notices().size();
  for (const std::string& removed : store.Prune(options.keep)) {
    Say(std::cout, "publish: removed the old release " + store.Layout().ReleasePath(removed));
  }
  for (std::size_t i = noticesBefore; i < store.Notices().size(); ++i) {
    Say(std::cout, "publish: " + store.Notices()[i]);
  }
  TellInterval(intervalBefore, store.ReleaseFirstLine(*release, kIntervalFileName), options.restart);
  Restart(restart);
  return kDone;
}

int Rollback(const Options& options) {
  ReleaseStore store{SiteLayout{}};
  RequireRights(store);
  if (store.Live().kind != LiveData::Kind::Release) {
    throw PublishError(store.Layout().DataPath() + " is not a published release: there is nothing to go back to");
  }
  std::optional<std::vector<std::string>> restart;
  if (options.restart) restart = PlanRestart(store);
  store.Prepare(Clock::now());
  TellNotices(store);
  const std::string live = store.Live().release;
  const std::optional<std::string> intervalBefore = store.LiveFirstLine(kIntervalFileName);
  const std::string before = store.RollBack();
  Say(std::cout, "publish: " + store.Layout().DataPath() + " now shows " + store.Layout().ReleasePath(before) +
                     " again (was " + live + ")");
  TellInterval(intervalBefore, store.ReleaseFirstLine(before, kIntervalFileName), options.restart);
  Restart(restart);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  try {
    options = ParseOptions(argc, argv, help);
  } catch (const UsageError& error) {
    if (help) {
      std::cout << kUsage;
      return kDone;
    }
    std::cerr << "vitrana-publish: " << TerminalText(error.why) << "\n" << kUsage;
    return kBadUsage;
  }
  if (help) {
    std::cout << kUsage;
    return kDone;
  }
  try {
    return options.rollback ? Rollback(options) : Publish(options);
  } catch (const std::exception& error) {
    std::cout.flush();
    Say(std::cerr, std::string("vitrana-publish: ") + error.what());
    return kRefused;
  }
}
