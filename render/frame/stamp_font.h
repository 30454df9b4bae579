#pragma once
// The information stamp's font: 16 x 16 cells of 8 x 8 coverage bytes, the
// cell of character code c at column c & 15 and row c >> 4. Decoded from
// the embedded picture the first time it is asked for, then kept.

#include <cstdint>

constexpr int32_t stamp_font_cell = 8;
constexpr int32_t stamp_font_side = 16 * stamp_font_cell;

struct stamp_font_t {
    uint8_t coverage[stamp_font_side * stamp_font_side];  // rows top first

    // Coverage 0..255 of pixel (kx, ky) of the character's cell.
    uint8_t at(uint8_t code, int32_t kx, int32_t ky) const {
        return coverage[((code >> 4) * stamp_font_cell + ky) * stamp_font_side + (code & 15) * stamp_font_cell + kx];
    }
};

// Null when the embedded picture cannot be decoded.
const stamp_font_t* stamp_font();
