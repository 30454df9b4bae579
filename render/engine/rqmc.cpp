/*
 * Rebuilds the generators, dimension i initialised from prime index i + 1.
 */
#include "render/engine/rqmc.h"

int32_t rqmc_c::set_dimensions(int32_t n) {
    generators.assign(n, radical_inverse_t{});
    for (int32_t i = 0; i < n; ++i) radical_inverse_init(generators[i], i + 1);
    return n;
}
