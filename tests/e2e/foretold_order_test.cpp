// The slide checker against the real show: on folders with slides that
// fail at different numbers, an empty slide, a gap and a directory at a
// slide path, the show is watched from start-up through a full turn of its
// slides, every error box answered with OK, and what it did is compared with
// what vitrana-check --json foretold for the same folder: the boxes and the
// slides in their order, and the slides it said would never show.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kWidth = 640, kHeight = 480;

enum class Content { Picture, Empty, NotAJpeg, BrokenJpeg, Directory };

struct FolderSlide {
  int number;
  Content content = Content::Picture;
};

// Slide N of the folder; a picture is solid in colour N.
void Put(const FolderSlide& slide) {
  const std::string path = SlidePath(slide.number);
  switch (slide.content) {
    case Content::Picture:
      PutSlide(slide.number, SlideColour(slide.number));
      break;
    case Content::Empty:
      WriteFile(path, "");
      break;
    case Content::NotAJpeg:
      WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'p'));
      break;
    case Content::BrokenJpeg:
      WriteFile(path, "\xFF\xD8" + std::string(256, 'x'));
      break;
    case Content::Directory:
      std::filesystem::create_directories(path);
      break;
  }
}

// What a person watching the show notes down: the slide that comes up (its
// number, or "blank" for an empty slide area) and the text of each box.
std::string Up(int slide) { return slide == 0 ? "blank" : std::to_string(slide); }
std::string Box(const std::string& message) { return "box: " + message; }

std::string Join(const std::vector<std::string>& events) {
  std::ostringstream text;
  for (const std::string& e : events) text << (&e == events.data() ? "" : " | ") << e;
  return "[" + text.str() + "]";
}

// The checker's account of the folder as the watcher would note it: the
// start, the ticks up to the turn, then the turn twice over. A tick that
// puts up what is already up is not seen; a box always is. After a box at
// start-up the window comes up blank, unless the first tick came while the
// box was open: the watcher notes what it shows next.
std::vector<std::string> ForetoldEvents(const json& account) {
  std::map<int, std::string> boxes;
  for (const json& slide : account["slides"])
    if (slide["outcome"] == "error_box") boxes[slide["number"]] = slide["error_box"];
  std::vector<std::string> events;
  std::string up;
  auto note = [&](const json& load) {
    const int number = load["number"];
    if (load["outcome"] == "error_box") {
      events.push_back(Box(boxes.at(number)));
      return;
    }
    const std::string look = Up(load["outcome"] == "shown" ? number : 0);
    if (look != up) events.push_back(look);
    up = look;
  };
  const json& order = account["order"];
  if (!order["start"].is_null()) note(order["start"]);
  if (order["start"].is_null() || order["start"]["outcome"] == "error_box") up = Up(0);
  const json& ticks = order["ticks"];
  const std::size_t repeatFrom = order["repeat_from"];
  for (const json& load : ticks) note(load);
  for (std::size_t i = repeatFrom; i < ticks.size(); ++i) note(ticks[i]);
  return events;
}

struct ForetoldCase {
  const char* name;
  std::vector<FolderSlide> slides;
  // Long enough, where start-up opens a box, for the box to be answered
  // before the first tick: ticks come while it is open, into the window not
  // yet shown.
  const char* interval = "300\n";
  friend void PrintTo(const ForetoldCase& c, std::ostream* out) { *out << c.name; }
};

class ForetoldOrder : public SandboxedTest, public ::testing::WithParamInterface<ForetoldCase> {};

TEST_P(ForetoldOrder, IsWhatTheShowDoes) {
  WriteShow({.interval = GetParam().interval, .slides = {}});
  for (const FolderSlide& slide : GetParam().slides) Put(slide);

  ChildProcess check({.argv = {VITRANA_CHECK, "--json", "--size", "640x480"}, .env = {"LANG=C.UTF-8"}});
  ASSERT_TRUE(check.Wait(kPatience).has_value()) << check.Describe();
  const json account = json::parse(check.Stdout(), nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(account.is_discarded()) << check.Stdout();
  const std::vector<std::string> foretold = ForetoldEvents(account);

  XServer x({.width = kWidth, .height = kHeight});
  AccessibilityBus bus(x);
  Program program(x, {.accessibility = &bus});
  std::vector<std::string> seen;
  std::set<int> shown;
  std::string up;
  // The window's first paint may show its background a moment before slide
  // 1: a slide 1 foretold to show is waited for.
  if (foretold.front() == Up(1)) {
    ASSERT_TRUE(WaitForSlide(x, 1)) << program.Describe();
    seen.push_back(up = Up(1));
    shown.insert(1);
  }
  // A look counts once it has held for a moment, not halfway through a paint.
  std::string candidate;
  auto candidateSince = std::chrono::steady_clock::now();
  WaitUntil(
      [&] {
        if (const auto open = FindDialog(x.display(), program.Pid())) {
          const auto box = WaitForDialogText(bus, program.Pid());
          if (!box) return true;  // fails below, with what was seen
          std::string text = box->Text();
          if (text.ends_with(kReportTail)) text.resize(text.size() - std::string_view(kReportTail).size());
          seen.push_back(Box(text));
          if (!FindMainWindow(x.display(), program.Pid())) up = Up(0);  // start-up's box: the window comes up blank
          if (seen.size() >= foretold.size()) return true;
          // The next tick's box may be up before this one is seen gone.
          return !PressDialogButton(bus, program.Pid(), "OK") || !WaitUntil([&] {
            const auto now = FindDialog(x.display(), program.Pid());
            return !now || now->id() != open->id();
          });
        }
        if (!FindMainWindow(x.display(), program.Pid())) return false;
        const Rgb colour = LookAtColumn(x).slide;
        if (colour == kBlack) return false;  // the window is not painted yet
        int slide = 0;
        for (int n = 1; n <= static_cast<int>(std::size(kSlideColours)); ++n)
          if (Near(colour, SlideColour(n), kColourTolerance)) slide = n;
        const auto now = std::chrono::steady_clock::now();
        if (Up(slide) != candidate) {
          candidate = Up(slide);
          candidateSince = now;
        } else if (candidate != up && now - candidateSince >= 30ms) {
          up = candidate;
          seen.push_back(up);
          if (slide != 0) shown.insert(slide);
        }
        return seen.size() >= foretold.size();
      },
      30s, 2ms);

  EXPECT_EQ(seen, foretold) << "seen " << Join(seen) << "\nforetold " << Join(foretold) << "\n" << account.dump();
  for (const json& never : account["never_shown"]) {
    EXPECT_FALSE(shown.contains(never["number"])) << "foretold never to show: " << never.dump();
  }
  EXPECT_TRUE(program.Running()) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ForetoldOrder,
    ::testing::Values(ForetoldCase{"BrokenThirdSlide", {{1}, {2}, {3, Content::NotAJpeg}, {4}}},
                      ForetoldCase{"BrokenLastSlide", {{1}, {2}, {3, Content::BrokenJpeg}}},
                      // Every tick tries slide 2 again: slide 3 never comes.
                      ForetoldCase{"BrokenSecondSlide", {{1}, {2, Content::BrokenJpeg}, {3}}},
                      ForetoldCase{"GapAtTwo", {{1}, {3}}},
                      ForetoldCase{"EmptySlideAndAGap", {{1}, {2, Content::Empty}, {3}, {5}}},
                      ForetoldCase{"DirectoryAtSlideThree", {{1}, {2}, {3, Content::Directory}, {4}}},
                      // Reported at start-up and at every wrap; the show runs from 2.
                      ForetoldCase{"SlideOneMissing", {{2}, {3}, {4}}, "1500\n"},
                      ForetoldCase{"SlideOneBroken", {{1, Content::NotAJpeg}, {2}, {3}}, "1500\n"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
