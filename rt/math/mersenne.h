#pragma once
// Deterministic pseudo-random numbers: the 32-bit Mersenne Twister MT19937
// with its reference seeding, giving doubles in [0, 1] with both ends
// reachable. The state is 625 words in place: the 624 state words, then the
// read index (624 when the vector is used up). Copies go on from the same
// point independently.

#include <cstdint>

class mersenne_c {
public:
    mersenne_c();  // seeded with 5489

    void srand(int seed);
    double rand();

private:
    static constexpr int words = 624;
    uint32_t state[words + 1];
};
