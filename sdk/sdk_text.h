#pragma once
// Texts handed to clients: copied into the caller's buffer of the caller's
// size, and the text form of a parameter value.

#include <cstdint>

class pblock_c;

// Copies text (null as empty) into out (size bytes with the terminator),
// cut to fit; false when it was cut. Nothing is written for a null buffer
// or a size below 1.
bool sdk_copy_text(const char* text, char* out, int size);

// Value i of the block as text: an integer in decimal, a float with "%.5f"
// less its trailing zeros (one digit after the point stays), a string as
// it is, copied as sdk_copy_text does.
bool sdk_copy_value_text(const pblock_c& block, int32_t i, char* out, int size);
