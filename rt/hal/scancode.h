#pragma once
// Characters of the keys for the console and the sections, by DirectInput
// key code (DIK values, 0-255) on one fixed layout.

#include <cstdint>

// Letters are lower case, upper case with shift (there is no Caps Lock);
// where a key has an alt character, alt wins over shift, other keys ignore
// alt. Navigation and keypad keys give the digits 1-7 and the editing keys
// their control characters (8 backspace, 13 enter, 27 escape). 0 for every
// key without a character (41, the console key, among them).
int32_t scancode_to_char(int32_t code, bool shift, bool alt);
