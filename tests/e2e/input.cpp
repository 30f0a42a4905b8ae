/*
 * Injects fake key and pointer events through XTest and reads the cursor picture through XFixes. A
 * key press starts from a keysym: FindKey reads the server's map, picks a key code or binds the
 * keysym to an unused one, and Send passes that code to XTest. The public input calls end with
 * XSync, so the server has processed their requests on return. Missing keys and refused requests
 * surface as std::runtime_error.
 */
#include "input.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace e2e {
namespace {

struct KeyOnKeyboard {
  KeyCode code = 0;
  bool shifted = false;
};

// The server's core keyboard map, asked afresh (Xlib's own copy may lag
// behind a remapping).
struct KeyboardMap {
  int low = 0, high = 0, perCode = 0;
  std::vector<KeySym> syms;

  explicit KeyboardMap(Display* d) {
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
    syms.assign(map, map + (high - low + 1) * perCode);
    XFree(map);
  }
  KeySym At(int code, int index) const {
    // Rows of perCode keysyms lie end to end from low: with low 8 and perCode 7, code 10 at index
    // 1 is entry 2 * 7 + 1 = 15. An index past the row reads as NoSymbol.
    return index < perCode ? syms[static_cast<size_t>((code - low) * perCode + index)] : NoSymbol;
  }
  // The first key with keysym at this index (0 plain, 1 shifted), or 0.
  KeyCode Find(KeySym keysym, int index) const {
    for (int code = low; code <= high; ++code)
      if (At(code, index) == keysym) return static_cast<KeyCode>(code);
    return 0;
  }
  // Searches downwards for a key whose levels are all NoSymbol, so no bound key is overwritten; 0
  // means none is left.
  KeyCode Spare() const {
    for (int code = high; code >= low; --code) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i)
        if (At(code, i) != NoSymbol) empty = false;
      if (empty) return static_cast<KeyCode>(code);
    }
    return 0;
  }
};

KeyOnKeyboard FindKey(Display* d, KeySym keysym) {
  const KeyboardMap map(d);
  if (KeyCode code = map.Find(keysym, 0)) return {code, false};
  // The keypad's digits sit on the second level, reached by Num Lock
  // (which the test sets), not by Shift.
  if (KeyCode code = map.Find(keysym, 1)) return {code, !IsKeypadKey(keysym)};
  // Same keysym on both levels, so Shift or Caps Lock change nothing.
  const KeyCode spare = map.Spare();
  if (!spare) throw std::runtime_error("no spare key to carry " + KeysymName(keysym));
  KeySym both[2] = {keysym, keysym};
  // The binding stays on the server, so a later lookup finds this key at index 0 and KeyUp
  // releases the code KeyDown pressed.
  XChangeKeyboardMapping(d, spare, 2, both, 1);
  XSync(d, False);
  return {spare, false};
}

KeyCode ModifierCode(Display* d, KeySym keysym) {
  const KeyCode code = KeyboardMap(d).Find(keysym, 0);
  if (!code) throw std::runtime_error("no key for modifier " + KeysymName(keysym));
  return code;
}

void Send(Display* d, KeyCode code, bool down) {
  if (!XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime))
    throw std::runtime_error("XTest refused a key event");
}

}  // namespace

void MovePointer(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

bool CursorImage::Blank() const {
  // Alpha is the top byte: 0x80000000 >> 24 is 0x80, so that pixel counts as visible. An empty
  // image is blank.
  for (std::uint32_t pixel : argb)
    if (pixel >> 24) return false;
  return true;
}

CursorImage CurrentCursor(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) throw std::runtime_error("XFixesGetCursorImage failed");
  CursorImage cursor;
  cursor.width = image->width;
  cursor.height = image->height;
  cursor.xhot = image->xhot;
  cursor.yhot = image->yhot;
  const size_t count = static_cast<size_t>(image->width) * image->height;
  // XFixes delivers each pixel in an unsigned long, which may be 64 bits wide; the cast keeps the
  // low 32 with the ARGB value.
  for (size_t i = 0; i < count; ++i) cursor.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  XFree(image);
  return cursor;
}

void TapKey(Display* display, KeySym keysym, const std::vector<KeySym>& modifiers) {
  const KeyOnKeyboard key = FindKey(display, keysym);
  std::vector<KeyCode> held;
  // Codes are all resolved before the first press, so an unknown modifier throws with nothing held
  // down.
  for (KeySym m : modifiers) held.push_back(ModifierCode(display, m));
  if (key.shifted) held.push_back(ModifierCode(display, XK_Shift_L));
  for (KeyCode m : held) Send(display, m, true);
  Send(display, key.code, true);
  Send(display, key.code, false);
  // Releases in reverse order of pressing: Control, Shift, key down, then key, Shift, Control up.
  for (auto m = held.rbegin(); m != held.rend(); ++m) Send(display, *m, false);
  XSync(display, False);
}

void KeyDown(Display* display, KeySym keysym) {
  Send(display, FindKey(display, keysym).code, true);
  XSync(display, False);
}

void KeyUp(Display* display, KeySym keysym) {
  Send(display, FindKey(display, keysym).code, false);
  XSync(display, False);
}

void SetNumLock(Display* display, bool on) {
  const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
  if (!mask) throw std::runtime_error("Num Lock is on no modifier");
  // Sets the lock state outright instead of tapping the key, so repeating a call changes nothing;
  // mask limits it to Num Lock's modifier bits.
  XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
  XSync(display, False);
}

std::string KeysymName(KeySym keysym) {
  const char* name = XKeysymToString(keysym);
  return name ? name : "keysym " + std::to_string(keysym);
}

}  // namespace e2e
