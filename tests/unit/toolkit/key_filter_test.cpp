/*
 * Runs a table of key presses through TypedCharacter, which turns a GDK key value and its
 * modifiers into the one character typed, or into nothing. The rows cover plain characters,
 * control codes, keys that only move or modify, and letters beyond ASCII. A new key needs just a
 * new row.
 */
#include "toolkit/key_filter.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
  const char* what;
  guint keyval;
  guint modifiers;
  // nullopt means the key types nothing.
  std::optional<char> typed;
};

// With Ctrl a letter gives its place in the alphabet whatever its case, so A is 1 and Z is 26,
// while a digit gives nothing. A letter of several UTF-8 bytes is expected as its first byte
// alone: é is C3 A9 and yields C3.
const KeyCase kCases[] = {
    {"letter", GDK_KEY_q, 0, 'q'},
    {"capital with Shift", GDK_KEY_Q, GDK_SHIFT_MASK, 'Q'},
    {"digit", GDK_KEY_7, 0, '7'},
    {"punctuation", GDK_KEY_comma, 0, ','},
    {"Space", GDK_KEY_space, 0, ' '},
    {"keypad digit with Num Lock", GDK_KEY_KP_5, GDK_MOD2_MASK, '5'},
    {"keypad sign", GDK_KEY_KP_Add, 0, '+'},
    {"Enter", GDK_KEY_Return, 0, 13},
    {"keypad Enter", GDK_KEY_KP_Enter, 0, 13},
    {"Escape", GDK_KEY_Escape, 0, 27},
    {"Backspace", GDK_KEY_BackSpace, 0, 8},
    {"Ctrl+A", GDK_KEY_a, GDK_CONTROL_MASK, 1},
    {"Ctrl+Shift+Z", GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 26},
    {"Alt+letter still types", GDK_KEY_x, GDK_MOD1_MASK, 'x'},
    {"Cyrillic letter: first UTF-8 byte", GDK_KEY_Cyrillic_a, 0, static_cast<char>(0xD0)},
    {"Latin-1 letter: first UTF-8 byte", GDK_KEY_eacute, 0, static_cast<char>(0xC3)},
    {"Shift alone", GDK_KEY_Shift_L, GDK_SHIFT_MASK, std::nullopt},
    {"Ctrl alone", GDK_KEY_Control_R, 0, std::nullopt},
    {"Alt alone", GDK_KEY_Alt_L, 0, std::nullopt},
    {"AltGr alone", GDK_KEY_ISO_Level3_Shift, 0, std::nullopt},
    {"Caps Lock", GDK_KEY_Caps_Lock, 0, std::nullopt},
    {"arrow", GDK_KEY_Left, 0, std::nullopt},
    {"keypad arrow without Num Lock", GDK_KEY_KP_Up, 0, std::nullopt},
    {"function key", GDK_KEY_F5, 0, std::nullopt},
    {"Home", GDK_KEY_Home, 0, std::nullopt},
    {"End", GDK_KEY_End, 0, std::nullopt},
    {"Page Up", GDK_KEY_Page_Up, 0, std::nullopt},
    {"Page Down", GDK_KEY_Page_Down, 0, std::nullopt},
    {"Delete", GDK_KEY_Delete, 0, std::nullopt},
    {"Insert", GDK_KEY_Insert, 0, std::nullopt},
    {"Ctrl+digit", GDK_KEY_1, GDK_CONTROL_MASK, std::nullopt},
    {"dead key", GDK_KEY_dead_acute, 0, std::nullopt},
};

TEST(KeyFilter, TypesExactlyTheCharacterKeys) {
  for (const KeyCase& c : kCases) {
    // The row's text names the failing key, and EXPECT lets the remaining rows run.
    EXPECT_EQ(TypedCharacter(c.keyval, c.modifiers), c.typed) << c.what;
  }
}

}  // namespace
