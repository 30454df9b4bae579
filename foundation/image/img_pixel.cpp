/*
 * Bit-level converters between 32-bit floats and the half, RGBE and RGB9E5 encodings. The half
 * pair works on the IEEE fields directly, rebiasing exponents by 112 and rounding by adding half
 * of the dropped bits before shifting. The shared-exponent packers first pass each channel through
 * packable, then take the largest channel's frexp exponent and scale all three channels by it, so
 * the largest mantissa lands in the top half of its range.
 */
#include "foundation/image/img_pixel.h"

#include <bit>
#include <cfloat>
#include <cmath>

namespace {

// The packings take non-negative finite values only.
double packable(float value) {
    // The negated compare sends NaN, zeros and negatives to 0. Positive infinity becomes FLT_MAX.
    if (!(value > 0.0f)) return 0.0;
    return value > FLT_MAX ? FLT_MAX : value;
}

}  // namespace

uint16_t img_float_to_half(float value) {
    uint32_t f = std::bit_cast<uint32_t>(value);
    uint16_t sign = uint16_t((f >> 16) & 0x8000);
    int32_t e = int32_t((f >> 23) & 0xFF);
    uint32_t m = f & 0x7FFFFF;
    // Infinity keeps a zero mantissa. A NaN keeps its top ten mantissa bits, forced to 1 when they
    // are all zero so that it does not turn into infinity.
    if (e == 255) {
        if (m == 0) return sign | 0x7C00;
        uint32_t nan = m >> 13;
        return uint16_t(sign | 0x7C00 | (nan ? nan : 1));
    }
    // Exponents up to 112 fall below half's smallest normal, 2^-14. The implicit bit is restored
    // and shifted down, then 0x1000 rounds before the 13-bit shift. For 2^-24 (e 103, shift 10)
    // this gives (0x2000 + 0x1000) >> 13 = 1. A carry into bit 10 yields the smallest normal.
    if (e <= 112) {
        int32_t shift = 113 - e;
        // A shift of 32 or more is undefined for a 32-bit value and would leave nothing anyway, so
        // only the sign remains.
        if (shift >= 32) return sign;
        return uint16_t(sign | ((((m | 0x800000) >> shift) + 0x1000) >> 13));
    }
    m += 0x1000;  // rounds half away from zero
    // A carry out of the mantissa moves up one exponent. For 65520 (e 142, m 0x7FF000) it carries
    // to e 143, and 143 - 112 = 31 is infinity.
    if (m & 0x800000) {
        m = 0;
        e++;
    }
    if (e - 112 >= 31) return sign | 0x7C00;
    return uint16_t(sign | ((e - 112) << 10) | (m >> 13));
}

float img_half_to_float(uint16_t half) {
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t e = (half >> 10) & 0x1F;
    uint32_t m = half & 0x3FF;
    if (e == 31) return std::bit_cast<float>(sign | 0x7F800000 | (m << 13));
    if (e == 0) {
        if (m == 0) return std::bit_cast<float>(sign);
        // The loop shifts until bit 10 holds the leading 1, lowering the exponent each time. For
        // 0x0001 it takes ten shifts, down to e 103, which is 2^-24.
        e = 113;  // normalise the subnormal
        while (!(m & 0x400)) {
            m <<= 1;
            e--;
        }
        return std::bit_cast<float>(sign | (e << 23) | ((m & 0x3FF) << 13));
    }
    return std::bit_cast<float>(sign | ((e + 112) << 23) | (m << 13));
}

void img_float_to_rgbe(float r, float g, float b, uint8_t out[4]) {
    double c[3] = {packable(r), packable(g), packable(b)};
    double m = std::fmax(c[0], std::fmax(c[1], c[2]));
    if (m < 1e-32) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    int e;
    // frexp writes m as f x 2^e with f in [0.5, 1), so s = 256 / 2^e and the largest channel lands
    // in [128, 256). For 1.0, e is 1, the mantissa is 128 and the exponent byte is 129.
    double s = std::frexp(m, &e) * 256.0 / m;
    for (int i = 0; i < 3; i++) {
        int v = int(c[i] * s);
        out[i] = uint8_t(v > 255 ? 255 : v);
    }
    out[3] = uint8_t(e + 128);
}

void img_rgbe_to_float(const uint8_t rgbe[4], float out[3]) {
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // 2^(E - 136) removes both the bias of 128 and the mantissa scale of 256, so 128 with E 129
    // reads back as 1.
    double f = std::ldexp(1.0, int(rgbe[3]) - 136);
    for (int i = 0; i < 3; i++) out[i] = float(rgbe[i] * f);
}

uint32_t img_float_to_rgb9e5(float r, float g, float b) {
    double c[3] = {packable(r), packable(g), packable(b)};
    double m = std::fmax(c[0], std::fmax(c[1], c[2]));
    // Below 2^-16 even the smallest exponent, 0, cannot hold a nonzero mantissa.
    if (m < 1.0 / 65536.0) return 0;
    uint32_t v[3];
    uint32_t exponent;
    // At 65536 or more the exponent saturates at 31, where one mantissa step is 128. Channels at
    // or above 65536 clamp to 511, and the rest are divided by 128.
    if (m >= 65536.0) {
        for (int i = 0; i < 3; i++) v[i] = c[i] < 65536.0 ? uint32_t(c[i] / 128.0) : 511;
        exponent = 31;
    } else {
        int e;
        // Here s = 512 / 2^e puts the largest channel in [256, 512). Because m lies in [2^-16,
        // 2^16), e + 15 stays within 0 to 31.
        double s = std::frexp(m, &e) * 512.0 / m;
        for (int i = 0; i < 3; i++) {
            uint32_t q = uint32_t(c[i] * s);
            v[i] = q > 511 ? 511 : q;
        }
        exponent = uint32_t(e + 15);
    }
    return v[0] | (v[1] << 9) | (v[2] << 18) | (exponent << 27);
}
