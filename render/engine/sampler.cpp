#include "render/engine/sampler.h"

// Ten dimensions belong to the pixel, lens and light-start accessors; these
// tables give the other 86 to the first nine vertices of each subpath.
const lvx_rqmc_c::vertex_dims_t lvx_rqmc_c::scatter1_dims = {
    {10, 13, 16, 48, 54, 60, 66, 72, 78},
    {19, 22, 25, 51, 57, 63, 69, 75, 81},
};
const lvx_rqmc_c::vertex_dims_t lvx_rqmc_c::scatter2_dims = {
    {2, 11, 14, 46, 52, 58, 64, 70, 76},
    {17, 20, 23, 49, 55, 61, 67, 73, 79},
};
const lvx_rqmc_c::vertex_dims_t lvx_rqmc_c::scatter3_dims = {
    {3, 12, 15, 47, 53, 59, 65, 71, 77},
    {18, 21, 24, 50, 56, 62, 68, 74, 80},
};
const lvx_rqmc_c::vertex_dims_t lvx_rqmc_c::layer_dims = {
    {4, 30, 32, 34, 36, 38, 40, 42, 44},
    {29, 31, 33, 35, 37, 39, 41, 43, 45},
};
const lvx_rqmc_c::vertex_dims_t lvx_rqmc_c::roulette_dims = {
    {-1, -1, 82, 84, 86, 88, 90, 92, 94},
    {-1, -1, 83, 85, 87, 89, 91, 93, 95},
};

lvx_rqmc_c::lvx_rqmc_c(const scramble_tables* tables, sample_block_counter_c* blocks, int32_t seed,
                       uint64_t render_key)
    : twister(static_cast<uint32_t>(seed)), tables(tables), blocks(blocks), key(render_key) {
    blocks->reset();
    generators.set_dimensions(dimension_count);
    // Every dimension is 0 at point 0, which also leaves the generators there.
    for (cached_t& c : cache) c = {0, 0.0};
}
