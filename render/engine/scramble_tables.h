#pragma once
// The digit permutations that scramble the Halton sequences of one render.

#include <cstdint>
#include <memory>
#include <vector>

// Permutation k permutes 0..k and serves base k + 1; every one keeps 0 in
// place, so a scrambled zero digit still adds nothing. Built once per render
// and then only read, by every sampler of that render at once.
struct scramble_tables {
    int32_t count = 0;
    std::vector<int32_t> digits;        // the permutations one after another
    std::vector<const int32_t*> table;  // table[base - 1] points into digits

    const int32_t* permutation(uint64_t base) const { return table[base - 1]; }
};

// The permutations of bases 1 to halton_primes[n], shuffled from the seed:
// equal seeds give equal sets.
std::unique_ptr<scramble_tables> scramble_tables_create(int32_t n, int32_t seed);
