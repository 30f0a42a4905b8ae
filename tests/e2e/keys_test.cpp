// Which keys end the show: every key press that types a character, in any
// layout, on key down; keys that type nothing leave it running.

#include "show.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct KeyCase {
  const char* name;
  KeySym keysym;
  std::vector<KeySym> modifiers;
  bool numLock;
  friend void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }
};

std::string CaseName(const ::testing::TestParamInfo<KeyCase>& param) { return param.param.name; }

class ShowKeys : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    if (HasFatalFailure()) return;
    WriteShow();
  }
};

class TypingKeys : public ShowKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TypingKeys, EndTheShow) {
  const KeyCase& key = GetParam();
  XServer x;
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  SetNumLock(x.display(), key.numLock);
  TapKey(x.display(), key.keysym, key.modifiers);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Show, TypingKeys,
    ::testing::Values(KeyCase{"Enter", XK_Return, {}, false}, KeyCase{"Escape", XK_Escape, {}, false},
                      KeyCase{"Backspace", XK_BackSpace, {}, false}, KeyCase{"Space", XK_space, {}, false},
                      KeyCase{"Letter", XK_q, {}, false}, KeyCase{"CapitalLetter", XK_Q, {}, false},
                      KeyCase{"Digit", XK_7, {}, false}, KeyCase{"Punctuation", XK_comma, {}, false},
                      KeyCase{"CyrillicLetter", XK_Cyrillic_ef, {}, false},
                      KeyCase{"CtrlLetter", XK_c, {XK_Control_L}, false},
                      KeyCase{"KeypadDigitWithNumLock", XK_KP_5, {}, true}, KeyCase{"KeypadPlus", XK_KP_Add, {}, true}),
    CaseName);

// Keys that type nothing leave the show running: all of them in one run,
// one after the other, over two slides that take turns every 100 ms, with a
// notification socket of the test's own. After each key two of the show's
// own signals are awaited, no fixed time:
// - The key was handled. It is queued between two moves of the pointer, off
//   the logo and onto it; the program answers the second with the arrow only
//   once it has dispatched everything before it on its connection, the key
//   included.
// - The show went on after that: a status line ("slide N on screen") sent
//   after the arrow was seen. The listener takes in every line in its socket
//   when it counts them, and a line is there as soon as the show's send
//   returns; a line counted later was sent by a tick of a main loop the key
//   did not end.
// A key that ends the show at once or at the end of its pass fails at its
// own arrow or status. One that ends it later fails at a following key's
// waits, and for the last keys at the end: the show must still be up after
// kTicksAfterTheLastKey more slide turns (as long a look as the one each
// key once had), and only the typed key then ends it.
TEST_F(ShowKeys, KeysThatTypeNothingLeaveTheShowRunning) {
  const KeyCase silent[] = {
      {"Shift", XK_Shift_L, {}, false}, {"Ctrl", XK_Control_L, {}, false},
      {"Alt", XK_Alt_L, {}, false},     {"Left", XK_Left, {}, false},
      {"Down", XK_Down, {}, false},     {"F1", XK_F1, {}, false},
      {"F12", XK_F12, {}, false},       {"Home", XK_Home, {}, false},
      {"End", XK_End, {}, false},       {"PageUp", XK_Prior, {}, false},
      {"PageDown", XK_Next, {}, false}, {"KeypadWithoutNumLock", XK_KP_Home, {}, false},
  };
  constexpr size_t kTicksAfterTheLastKey = 3;
  WriteShow({.interval = "100\n", .slides = {kSlideColour, {200, 180, 40}}});
  NotifyListener manager;
  XServer x;
  Program program(x, {.env = {{"NOTIFY_SOCKET", manager.Address()}}});
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  ASSERT_TRUE(manager.WaitForLine("STATUS=slide 1 on screen")) << manager.Describe() << program.Describe();
  const auto statusesAfter = [&](size_t seen, size_t more) {
    return WaitUntil([&] { return manager.Values("STATUS").size() >= seen + more || !program.Running(); }) &&
           program.Running();
  };
  // Both places lie right of where the clock, which each turn moves, can
  // reach: the clock's own shape would stand in for the slide's.
  const Rect logo = LogoBox(x.options().width);
  const int slideX = x.options().width - 10, slideY = x.options().height / 2;
  const int logoX = logo.x + logo.width - 10, logoY = logo.y + logo.height / 2;
  for (const KeyCase& key : silent) {
    SCOPED_TRACE(key.name);
    SetNumLock(x.display(), key.numLock);
    ASSERT_TRUE(PointerBecomes(x, slideX, slideY, true)) << program.Describe();
    TapKey(x.display(), key.keysym, key.modifiers);
    ASSERT_TRUE(PointerBecomes(x, logoX, logoY, false)) << "ended by " << key.name << "? " << program.Describe();
    ASSERT_TRUE(statusesAfter(manager.Values("STATUS").size(), 1))
        << "ended by " << key.name << "? " << manager.Describe() << program.Describe();
  }
  ASSERT_TRUE(statusesAfter(manager.Values("STATUS").size(), kTicksAfterTheLastKey))
      << "ended late by one of the keys " << manager.Describe() << program.Describe();
  // Still listening: a typed key ends it.
  TapKey(x.display(), XK_x);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
}

TEST_F(ShowKeys, EndOnKeyDownNotOnRelease) {
  XServer x;
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  KeyDown(x.display(), XK_a);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Describe();
  KeyUp(x.display(), XK_a);
}

}  // namespace
}  // namespace e2e
