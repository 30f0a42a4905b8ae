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
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "check/folder_check.h"
#include "publish/publish_error.h"
#include "publish/release_store.h"
#include "publish/show_restart.h"
#include "publish/slide_set.h"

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

void TellInterval(const std::optional<std::string>& before, const std::optional<std::string>& after, bool restart) {
  if (before == after) return;
  std::cout << "publish: time.cfg changed (" << Quoted(before) << " -> " << Quoted(after)
            << "): the show reads it only when it starts, so it takes effect at its next start";
  std::cout << (restart ? "; restarting it now" : " (--restart restarts it now)") << "\n";
}

void Restart(const std::optional<std::vector<std::string>>& command) {
  if (!command) return;
  RunCommand(*command);
  std::cout << "publish: the show was restarted\n";
}

int Publish(const Options& options) {
  ReleaseStore store{SiteLayout{}};
  RequireRights(store);
  std::optional<std::vector<std::string>> restart;
  if (options.restart) restart = PlanRestart(store);

  std::string source = *options.source;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  const UniqueFd sourceFd(open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sourceFd.Valid()) ThrowSystemError("cannot open the folder " + source, errno);

  CheckOptions check;
  check.directory = source + "/";
  const Verdict verdict = CheckFolder(check, *MakeTextReport(std::cout));
  if (verdict.kind != Verdict::Kind::Clean) {
    if (!options.force) {
      std::cerr << "vitrana-publish: refused: the show would not run " << source
                << " cleanly (see above); nothing changed. --force publishes it anyway.\n";
      return kRefused;
    }
    std::cout << "publish: --force: publishing although the show will not run it cleanly\n";
  }

  const SlideSet set = SelectSlideSet(sourceFd.Get(), source);
  for (const SkippedEntry& skipped : set.skipped) {
    std::cout << "publish: skipped " << source << "/" << skipped.name << ": " << skipped.reason << "\n";
  }

  const std::optional<std::string> intervalBefore = store.LiveFirstLine("time.cfg");
  std::string release;
  try {
    store.Prepare(Clock::now());
    release = store.CopyIn(sourceFd.Get(), source, set.files, Clock::now());
  } catch (const PublishError&) {
    store.Abandon();
    throw;
  }
  store.GoLive(release);
  std::cout << "publish: " << store.Layout().DataPath() << " now shows " << store.Layout().ReleasePath(release) << " ("
            << set.files.size() << " files from " << source << ")\n";
  if (store.FirstRelease()) {
    std::cout << "publish: the slides that were live are kept as " << store.Layout().ReleasePath(*store.FirstRelease())
              << "\n";
  }
  for (const std::string& removed : store.Prune(options.keep)) {
    std::cout << "publish: removed the old release " << store.Layout().ReleasePath(removed) << "\n";
  }
  TellInterval(intervalBefore, store.ReleaseFirstLine(release, "time.cfg"), options.restart);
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
  const std::string live = store.Live().release;
  const std::optional<std::string> before = store.ReleaseBefore(live);
  if (!before) throw PublishError("no release before the live one (" + store.Layout().ReleasePath(live) + ")");
  const std::optional<std::string> intervalBefore = store.LiveFirstLine("time.cfg");
  store.GoLive(*before);
  std::cout << "publish: " << store.Layout().DataPath() << " now shows " << store.Layout().ReleasePath(*before)
            << " again (was " << live << ")\n";
  TellInterval(intervalBefore, store.ReleaseFirstLine(*before, "time.cfg"), options.restart);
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
    std::cerr << "vitrana-publish: " << error.why << "\n" << kUsage;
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
    std::cerr << "vitrana-publish: " << error.what() << "\n";
    return kRefused;
  }
}
