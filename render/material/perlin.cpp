/*
 * Computes value noise in two and three dimensions. Each lattice point gets a pseudo-random value
 * from integer hashing, each cell corner is smoothed with its neighbours, and the corners are
 * interpolated linearly by the position inside the cell. perlin_c sums octaves of this noise.
 */
#include "render/material/perlin.h"

#include "foundation/hash.h"

#include <cmath>

namespace {

// Lattice noise of one integer, in (-1, 1]; all arithmetic wraps mod 2^32.
float lattice(uint32_t n) {
    const uint32_t m = n ^ (n << 13);
    // Unsigned arithmetic wraps, and the mask keeps 31 bits, so k / 2^30 lies in 0..2.
    const uint32_t k = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return static_cast<float>(1.0 - k * (1.0 / 1073741824.0));
}

// A coordinate split into its lattice cell and the position inside it.
// Coordinates past the int range (or not a number) land on the corner of a
// fixed cell instead of an undefined conversion.
struct cell_t {
    int32_t i;
    float f;
};

cell_t split(float x) {
    const float fl = std::floor(x);
    // Floats strictly between these bounds convert to int32_t, and f = x - floor(x) lies in [0,
    // 1). For example, -0.25 gives i = -1 and f = 0.75.
    if (fl > -2147483520.0f && fl < 2147483520.0f) return {static_cast<int32_t>(fl), x - fl};
    // +inf goes to the upper bound and -inf to the lower. A NaN fails both tests and lands on cell
    // 0. Each of these gets f 0.
    return {x > 0 ? 2147483520 : fl < 0 ? -2147483520 : 0, 0.0f};
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float value_noise_2d(float x, float y, uint32_t seed) {
    const auto [ix, fx] = split(x);
    const auto [iy, fy] = split(y);
    // Raw lattice values of cells ix-1 .. ix+2 and iy-1 .. iy+2, so every
    // smoothed corner finds its neighbours here.
    float raw[4][4];
    for (int32_t b = 0; b < 4; ++b) {
        // The row hash takes y, and the seed is added to it; x then adds linearly, so neighbouring
        // x cells are consecutive lattice inputs.
        const uint32_t row = seed + hash_uint32(static_cast<uint32_t>(iy) + uint32_t(b) - 1u);
        for (int32_t a = 0; a < 4; ++a) raw[b][a] = lattice(row + static_cast<uint32_t>(ix) + uint32_t(a) - 1u);
    }
    auto smooth = [&raw](int32_t a, int32_t b) {
        // The weights 4 x 1/16 + 4 x 1/8 + 1/4 sum to 1, so a smoothed value stays within the
        // range of the raw ones.
        const float corners = raw[b - 1][a - 1] + raw[b - 1][a + 1] + raw[b + 1][a - 1] + raw[b + 1][a + 1];
        const float edges = raw[b][a - 1] + raw[b][a + 1] + raw[b - 1][a] + raw[b + 1][a];
        return corners / 16 + edges / 8 + raw[b][a] / 4;
    };
    // smooth(1, 1) is cell (ix, iy) and smooth(2, 1) is cell (ix + 1, iy), blended linearly by fx
    // and then by fy.
    const float bottom = lerp(smooth(1, 1), smooth(2, 1), fx);
    const float top = lerp(smooth(1, 2), smooth(2, 2), fx);
    return lerp(bottom, top, fy);
}

float value_noise_3d(float x, float y, float z, uint32_t seed) {
    const auto [ix, fx] = split(x);
    const auto [iy, fy] = split(y);
    const auto [iz, fz] = split(z);
    float raw[4][4][4];  // [z][y][x], cells i-1 .. i+2 of each axis
    for (int32_t b = 0; b < 4; ++b) {
        const uint32_t hy = hash_uint32(static_cast<uint32_t>(iy) + uint32_t(b) - 1u);
        for (int32_t c = 0; c < 4; ++c) {
            // The z hash also takes y's hash, so z and y are mixed before x is added.
            const uint32_t row = seed + hash_uint32(static_cast<uint32_t>(iz) + uint32_t(c) - 1u + hy);
            for (int32_t a = 0; a < 4; ++a) raw[c][b][a] = lattice(row + static_cast<uint32_t>(ix) + uint32_t(a) - 1u);
        }
    }
    auto smooth = [&raw](int32_t a, int32_t b, int32_t c) {
        float faces = 0, edges = 0, corners = 0;
        for (int32_t dz = -1; dz <= 1; ++dz) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const float value = raw[c + dz][b + dy][a + dx];
                    const int32_t off = (dx != 0) + (dy != 0) + (dz != 0);
                    if (off == 1) faces += value;
                    else if (off == 2) edges += value;
                    else if (off == 3) corners += value;
                }
            }
        }
        // 1/4 + 6 x 0.05 + 12 x 0.020833334 + 8 x 0.025 = 0.25 + 0.3 + 0.25 + 0.2 = 1.
        return raw[c][b][a] * 0.25f + faces * 0.05f + edges * 0.020833334f + corners * 0.025f;
    };
    float planes[2];
    for (int32_t c = 0; c < 2; ++c) {
        const float bottom = lerp(smooth(1, 1, c + 1), smooth(2, 1, c + 1), fx);
        const float top = lerp(smooth(1, 2, c + 1), smooth(2, 2, c + 1), fx);
        planes[c] = lerp(bottom, top, fy);
    }
    return lerp(planes[0], planes[1], fz);
}

// The seed is fixed, so every instance yields the same noise.
perlin_c::perlin_c() : seed(hash_uint32(12345)) {}

float perlin_c::fractal_2d(float x, float y) const {
    float total = value_noise_2d(x, y, seed);
    float amplitude = 1, frequency = 1;
    // Octave k adds amplitude persistence^k at frequency lacunarity^k; with octaves at 1 or less,
    // only the base layer remains.
    for (int32_t k = 1; k < octaves; ++k) {
        amplitude *= persistence;
        frequency *= lacunarity;
        total += amplitude * value_noise_2d(x * frequency, y * frequency, seed);
    }
    return total;
}

float perlin_c::fractal_3d(float x, float y, float z) const {
    float total = value_noise_3d(x, y, z, seed);
    float amplitude = 1, frequency = 1;
    for (int32_t k = 1; k < octaves; ++k) {
        amplitude *= persistence;
        frequency *= lacunarity;
        total += amplitude * value_noise_3d(x * frequency, y * frequency, z * frequency, seed);
    }
    return total;
}
