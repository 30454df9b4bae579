#pragma once
// The first two dimensions of the Sobol sequence, a (0, 2)-sequence in base
// 2, and a nested (Owen-style) scramble of them: every prefix of 2^m points
// keeps one point in each of the 2^m equal intervals of either dimension,
// and in each elementary box of the pair, while each seed places the points
// within them afresh.

#include <cstdint>

// The 32 bits in reverse order: of an index, the van der Corput sequence,
// the first dimension of the Sobol sequence.
inline uint32_t reverse_bits(uint32_t k) {
    k = (k << 16) | (k >> 16);
    k = ((k & 0x00ff00ffu) << 8) | ((k & 0xff00ff00u) >> 8);
    k = ((k & 0x0f0f0f0fu) << 4) | ((k & 0xf0f0f0f0u) >> 4);
    k = ((k & 0x33333333u) << 2) | ((k & 0xccccccccu) >> 2);
    return ((k & 0x55555555u) << 1) | ((k & 0xaaaaaaaau) >> 1);
}

// The second dimension of the Sobol sequence, 32 bits, with its digits in
// reverse order (the first digit lowest) and as they stand.
inline uint32_t sobol_second_reversed(uint32_t k) {
    uint32_t out = 0;
    for (uint32_t v = 1; k; k >>= 1, v ^= v << 1)
        if (k & 1) out ^= v;
    return out;
}

inline uint32_t sobol_second(uint32_t k) { return reverse_bits(sobol_second_reversed(k)); }

// A nested scramble of a 32-bit fraction from a seed (Laine and Karras's
// hash): each digit is flipped by a function of the seed and the digits
// above it, so the points of an interval 2^-m wide stay in one such interval.
// The same on the digits in reverse order, the first digit lowest: each bit
// is flipped by a function of the seed and the bits below it.
inline uint32_t nested_scramble_reversed(uint32_t v, uint32_t seed) {
    v ^= v * 0x3d20adeau;
    v += seed;
    v *= (seed >> 16) | 1u;
    v ^= v * 0x05526c56u;
    v ^= v * 0x53a22864u;
    return v;
}

inline uint32_t nested_scramble(uint32_t v, uint32_t seed) {
    return reverse_bits(nested_scramble_reversed(reverse_bits(v), seed));
}
