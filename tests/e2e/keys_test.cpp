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
// one after the other. Each key is queued between two moves of the pointer,
// off the logo and onto it; once the program has answered the second move
// with the arrow, it has handled the key too, and a termination requested by
// the key would have ended it right after that pass.
TEST_F(ShowKeys, KeysThatTypeNothingLeaveTheShowRunning) {
  const KeyCase silent[] = {
      {"Shift", XK_Shift_L, {}, false}, {"Ctrl", XK_Control_L, {}, false},
      {"Alt", XK_Alt_L, {}, false},     {"Left", XK_Left, {}, false},
      {"Down", XK_Down, {}, false},     {"F1", XK_F1, {}, false},
      {"F12", XK_F12, {}, false},       {"Home", XK_Home, {}, false},
      {"End", XK_End, {}, false},       {"PageUp", XK_Prior, {}, false},
      {"PageDown", XK_Next, {}, false}, {"KeypadWithoutNumLock", XK_KP_Home, {}, false},
  };
  XServer x;
  Program program(x);
  ASSERT_TRUE(WaitForShow(x, program)) << program.Describe();
  const Rect logo = LogoBox(x.options().width);
  for (const KeyCase& key : silent) {
    SCOPED_TRACE(key.name);
    SetNumLock(x.display(), key.numLock);
    ASSERT_TRUE(PointerBecomes(x, 400, 300, true));
    TapKey(x.display(), key.keysym, key.modifiers);
    ASSERT_TRUE(PointerBecomes(x, logo.x + 200, logo.y + 65, false)) << program.Describe();
    // An absence: a short bounded look, which polling cannot replace.
    ASSERT_FALSE(program.WaitForExit(300ms)) << "ended by " << key.name;
  }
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
