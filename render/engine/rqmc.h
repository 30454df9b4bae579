#pragma once
// An array of Halton generators, one per sample dimension.

#include "render/engine/halton.h"

#include <cstdint>
#include <vector>

// Dimension i has base halton_primes[i + 1] (3, 5, 7, ...): base 2 is left
// out, so at most 99 dimensions. Owned by one thread.
class rqmc_c {
public:
    rqmc_c() = default;
    virtual ~rqmc_c() = default;

    // Drops the old generators and makes n fresh ones at sample 0.
    int32_t set_dimensions(int32_t n);
    void destroy() { generators.clear(); }

    int32_t dimensions() const { return static_cast<int32_t>(generators.size()); }
    radical_inverse_t& operator[](int32_t dimension) { return generators[dimension]; }

private:
    std::vector<radical_inverse_t> generators;
};
