#pragma once
// Which key presses type a character, and which character OnKeyPress gets.

#include <gdk/gdk.h>

#include <optional>

// The character a key press types: printable characters of any layout
// (for a non-ASCII one, the first byte of its UTF-8 form), Enter 13,
// Escape 27, Backspace 8, Tab 9, Ctrl+letter 1..26. None for keys that type
// nothing: modifiers alone, arrows, function and navigation keys, Delete.
std::optional<char> TypedCharacter(guint keyval, guint modifiers);
