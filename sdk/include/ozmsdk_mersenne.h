#pragma once
// Deterministic pseudo-random numbers for clients: the 32-bit Mersenne
// Twister MT19937 with its reference seeding, giving doubles in [0, 1] with
// both ends reachable. The handle owns the generator's state, which the
// library allocates and frees; a copy gets a state of its own and goes on
// from the same point independently.

#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_mersenne_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_mersenne_c();  // seeded with 5489
    ozmsdk_mersenne_c(const ozmsdk_mersenne_c& other);
    ozmsdk_mersenne_c& operator=(const ozmsdk_mersenne_c& other);
    ~ozmsdk_mersenne_c() override;

    void srand(int seed);
    double rand();
};
