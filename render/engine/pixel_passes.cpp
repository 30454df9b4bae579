#include "render/engine/pixel_passes.h"

#include <numeric>

#include "render/engine/bit_mix.h"

namespace {

// The 32 bits in reverse order: of an index, the van der Corput sequence,
// the first dimension of the Sobol sequence.
uint32_t reverse_bits(uint32_t k) {
    k = (k << 16) | (k >> 16);
    k = ((k & 0x00ff00ffu) << 8) | ((k & 0xff00ff00u) >> 8);
    k = ((k & 0x0f0f0f0fu) << 4) | ((k & 0xf0f0f0f0u) >> 4);
    k = ((k & 0x33333333u) << 2) | ((k & 0xccccccccu) >> 2);
    return ((k & 0x55555555u) << 1) | ((k & 0xaaaaaaaau) >> 1);
}

// The second dimension of the Sobol sequence: with the first, a
// (0, 2)-sequence in base 2, 32 bits each.
uint32_t sobol_second(uint32_t k) {
    uint32_t out = 0;
    for (uint32_t v = 1u << 31; k; k >>= 1, v ^= v >> 1)
        if (k & 1) out ^= v;
    return out;
}

// A nested scramble of a 32-bit fraction from a seed (Laine and Karras's
// hash): each digit is flipped by a function of the digits above it, which
// keeps a net's strata and randomises within them more than a plain shift.

uint32_t nested_scramble(uint32_t v, uint32_t seed) {
    v = reverse_bits(v);
    v ^= v * 0x3d20adeau;
    v += seed;
    v *= (seed >> 16) | 1u;
    v ^= v * 0x05526c56u;
    v ^= v * 0x53a22864u;
    return reverse_bits(v);
}

// The number nearest golden-ratio times n that shares no factor with n: a
// stride that takes every residue once and spreads the consecutive ones.
uint64_t spreading_step(uint64_t n) {
    uint64_t step = static_cast<uint64_t>(0.6180339887498949 * static_cast<double>(n));
    if (step == 0) step = 1;
    while (std::gcd(step, n) != 1) ++step;
    return step;
}

}  // namespace

void pixel_passes_c::reset(int32_t width, int32_t height, uint64_t key) {
    w = width;
    h = height;
    render_key = key;
    step_x = spreading_step(static_cast<uint64_t>(width));
    step_y = spreading_step(static_cast<uint64_t>(height));
    skew = static_cast<uint64_t>(0.6180339887498949 * width);
}

film_sample_t pixel_passes_c::sample(uint64_t n) const {
    const auto width = static_cast<uint64_t>(w), height = static_cast<uint64_t>(h);
    const uint64_t pixels = width * height;
    const uint64_t pass = n / pixels, r = n % pixels;
    // An affine map of each coordinate, offset afresh every pass: row and
    // column are both one-to-one in r, and each pixel's place in the pass
    // moves from pass to pass. Every product stays below 2^32 x 2^32.
    const uint64_t offsets = mix64(pass ^ render_key);
    const uint64_t y = (step_y * (r % height) + (offsets >> 32) % height) % height;
    const uint64_t x = (step_x * (r / height) + skew * y + (offsets & 0xffffffffu) % width) % width;
    const uint64_t pixel_key = mix64((y * width + x) ^ (render_key * 0x9e3779b97f4a7c15ull));
    const auto k = static_cast<uint32_t>(pass);
    const uint32_t u = nested_scramble(reverse_bits(k), static_cast<uint32_t>(pixel_key));
    const uint32_t v = nested_scramble(sobol_second(k), static_cast<uint32_t>(pixel_key >> 32));
    constexpr double unit = 1.0 / 4294967296.0;
    return {static_cast<double>(x) + u * unit, static_cast<double>(y) + v * unit, pass, pixel_key};
}
