/*
 * srand derives all 624 words from the seed and sets the index to 624, so the next rand
 * regenerates the whole vector before tempering a word.
 */
#include "rt/math/mersenne.h"

mersenne_c::mersenne_c() { srand(5489); }

void mersenne_c::srand(int seed) {
    uint32_t* x = state;
    x[0] = uint32_t(seed);
    for (uint32_t n = 1; n < words; ++n) x[n] = 1812433253u * (x[n - 1] ^ (x[n - 1] >> 30)) + n;
    x[words] = words;
}

double mersenne_c::rand() {
    uint32_t* x = state;
    uint32_t& i = x[words];
    if (i >= words) {
        for (int n = 0; n < words; ++n) {
            const uint32_t y = (x[n] & 0x80000000u) | (x[(n + 1) % words] & 0x7fffffffu);
            x[n] = x[(n + 397) % words] ^ (y >> 1) ^ ((y & 1) ? 0x9908b0dfu : 0u);
        }
        i = 0;
    }
    uint32_t y = x[i++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    // Maps 0 to 0 and the largest word to exactly 1.
    return y * (1.0 / 4294967295.0);
}
