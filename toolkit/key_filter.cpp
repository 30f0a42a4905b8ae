#include "toolkit/key_filter.h"

#include <gdk/gdkkeysyms.h>

namespace {

struct NamedKey {
  guint keyval;
  char character;
};

// Keys whose character is a control code; everything else that types
// comes from the keyval's Unicode value.
constexpr NamedKey kNamedKeys[] = {
    {GDK_KEY_Return, 13},   {GDK_KEY_KP_Enter, 13}, {GDK_KEY_ISO_Enter, 13}, {GDK_KEY_Escape, 27},
    {GDK_KEY_BackSpace, 8}, {GDK_KEY_Tab, 9},       {GDK_KEY_KP_Tab, 9},     {GDK_KEY_ISO_Left_Tab, 9},
};

bool IsLatinLetter(gunichar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsControlCode(gunichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::optional<char> TypedCharacter(guint keyval, guint modifiers) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.keyval == keyval) return key.character;
  }
  const gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || IsControlCode(c)) return std::nullopt;  // Delete maps to 127
  if (modifiers & GDK_CONTROL_MASK) {
    if (!IsLatinLetter(c)) return std::nullopt;
    return static_cast<char>(c & 0x1F);
  }
  char utf8[6];
  g_unichar_to_utf8(c, utf8);
  return utf8[0];
}
