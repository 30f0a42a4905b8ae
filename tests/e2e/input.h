#pragma once
// A person at the keyboard and the mouse, through XTest, and the pointer
// shape they would see, through XFixes.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Moves the pointer to a place on the screen.
void MovePointer(Display* display, int x, int y);

// The pointer's current image.
struct CursorImage {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<std::uint32_t> argb;
  // Fully transparent: nothing of the pointer shows.
  bool Blank() const;
};
CursorImage CurrentCursor(Display* display);

// Presses and releases the key that types keysym, holding the modifier
// keys (such as XK_Control_L) meanwhile; Shift is added when the keysym
// sits on the shifted level of its key. A keysym that no key carries (a
// Cyrillic letter on a US layout) is put on a spare key first, as a
// layout that has it would.
void TapKey(Display* display, KeySym keysym, const std::vector<KeySym>& modifiers = {});
// Only the pressing, or only the releasing, of that key.
void KeyDown(Display* display, KeySym keysym);
void KeyUp(Display* display, KeySym keysym);

// Switches Num Lock on or off.
void SetNumLock(Display* display, bool on);

// "Return", "a", "Cyrillic_ef": for test names and messages.
std::string KeysymName(KeySym keysym);

}  // namespace e2e
