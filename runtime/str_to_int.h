#pragma once

#include <cstdint>
#include <string>

// Converts a whole text: blanks and tabs in front, an optional sign, an
// optional base prefix ("$", "x", "X", "0x", "0X" hex; "%" binary; "&"
// octal), one or more digits, then nothing but an optional zero byte that
// ends the number. Numbers that fit 64 bits are cut to their low 32 bits.
// Anything else raises EConvertError: "<text>" is an invalid integer.
std::int32_t StrToInt(const std::string& text);
