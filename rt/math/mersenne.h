#pragma once
// Deterministic pseudo-random numbers for clients of the engine library: the
// 32-bit Mersenne Twister MT19937 with its reference seeding, giving doubles
// in [0, 1] with both ends reachable. The generator's state lives in a heap
// block of 624 state words and the read index; a copy gets a block of its
// own and goes on from the same point independently.

#include <cstdint>
#include <memory>

#include "rt/math/ozmsdk_export.h"

class OZMSDK_VALUE_API ozmsdk_mersenne_c {
public:
    ozmsdk_mersenne_c();  // seeded with 5489
    ozmsdk_mersenne_c(const ozmsdk_mersenne_c& other);
    ozmsdk_mersenne_c& operator=(const ozmsdk_mersenne_c& other);

    void srand(int seed);
    double rand();

private:
    static constexpr int words = 624;
    std::unique_ptr<uint32_t[]> state_;  // words state words, then the read index
};
