#pragma once
// A colour in 6 bytes: three 12-bit mantissas sharing one 12-bit exponent.

#include "render/material/color.h"

#include <cstdint>

// Bytes 0-2: low 8 bits of the X, Y and Z mantissas; byte 3: low 8 bits of
// the exponent; byte 4: X high nibble, Y low nibble; byte 5: Z high nibble,
// exponent low nibble (their high 4 bits). A component is mantissa x
// 2^(exponent - 140); exponent 0 is black.
struct packed_xyz_t {
    uint8_t bytes[6];

    int32_t exponent() const { return bytes[3] | (bytes[5] & 0x0F) << 8; }
    int32_t mantissa(int component) const;
};

// Negative and NaN components count as 0, infinite ones as the largest float.
packed_xyz_t pack_xyz(const color3_t& color);
color3_t unpack_xyz(const packed_xyz_t& packed);
