#pragma once
// Halton sequences: radical inverses of sample numbers in prime bases.

#include <cstdint>

// The first 100 primes, 2 to 541: dimension bases.
extern const int32_t halton_primes[100];

// One generator: remembers its last sample number and value so that the next
// few numbers are a constant-time update. Never shared between threads.
struct radical_inverse_t {
    uint64_t last_index = 0;
    uint64_t base = 2;
    double last_value = 0;
    double inverse_base = 0.5;
};

void radical_inverse_init(radical_inverse_t& generator, int32_t prime_index);

// The radical inverse of n in [0, 1]; n just above the last index (by 1 to 7)
// steps from the last value, anything else is summed digit by digit.
double radical_inverse_next(radical_inverse_t& generator, uint64_t n);
