#include "render/frame/packed_xyz.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

int32_t packed_xyz_t::mantissa(int component) const {
    switch (component) {
        case 0: return bytes[0] | (bytes[4] >> 4) << 8;
        case 1: return bytes[1] | (bytes[4] & 0x0F) << 8;
        default: return bytes[2] | (bytes[5] >> 4) << 8;
    }
}

packed_xyz_t pack_xyz(const color3_t& color) {
    packed_xyz_t packed{};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        // A stray NaN or infinity from a kernel must not reach the integer
        // conversion below.
        const float v = color[i];
        c[i] = v > 0 ? std::min(v, FLT_MAX) : 0.0f;
    }
    const float m = std::max({c[0], c[1], c[2]});
    if (m < 1e-32f) return packed;

    int g;
    const float f = std::frexp(m, &g);
    const float k = f * 4096.0f / m;
    const uint32_t x = static_cast<uint32_t>(c[0] * k);
    const uint32_t y = static_cast<uint32_t>(c[1] * k);
    const uint32_t z = static_cast<uint32_t>(c[2] * k);
    const uint32_t e = static_cast<uint32_t>(g + 128);
    packed.bytes[0] = static_cast<uint8_t>(x);
    packed.bytes[1] = static_cast<uint8_t>(y);
    packed.bytes[2] = static_cast<uint8_t>(z);
    packed.bytes[3] = static_cast<uint8_t>(e);
    packed.bytes[4] = static_cast<uint8_t>((x >> 8) << 4 | (y >> 8));
    packed.bytes[5] = static_cast<uint8_t>((z >> 8) << 4 | (e >> 8));
    return packed;
}

color3_t unpack_xyz(const packed_xyz_t& packed) {
    const int32_t e = packed.exponent();
    if (e == 0) return {0, 0, 0};
    color3_t color;
    const int32_t power = e - 140;
    if (power < -126 || power > 127) {
        for (int i = 0; i < 3; ++i) color[i] = std::ldexp(static_cast<float>(packed.mantissa(i)), power);
        return color;
    }
    // The common case without the library call: a mantissa times a normal
    // power of two is exact, or infinite as ldexp's would be.
    const float scale = std::bit_cast<float>(static_cast<uint32_t>(power + 127) << 23);
    for (int i = 0; i < 3; ++i) color[i] = static_cast<float>(packed.mantissa(i)) * scale;
    return color;
}
