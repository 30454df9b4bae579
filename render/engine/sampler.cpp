#include "render/engine/sampler.h"

#include <utility>
#include <vector>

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

// The dimensions pair up by decision: the pixel position; light starts 1-2
// and 3-4; the lens point 1-2; light start 5 with the lens's third; per
// vertex the scattering sample's second and third numbers, its first with
// the layer; the eye's roulette with the light's.
const lvx_rqmc_c::pairs_t lvx_rqmc_c::pair_of = [] {
    std::vector<std::pair<int32_t, int32_t>> pairs = {{0, 1}, {5, 6}, {7, 8}, {26, 27}, {9, 28}};
    for (int32_t subpath = 0; subpath < 2; ++subpath)
        for (int32_t v = 0; v < 9; ++v) {
            pairs.push_back({scatter2_dims[subpath][v], scatter3_dims[subpath][v]});
            pairs.push_back({scatter1_dims[subpath][v], layer_dims[subpath][v]});
        }
    for (int32_t v = 2; v < 9; ++v) pairs.push_back({roulette_dims[0][v], roulette_dims[1][v]});
    pairs_t of{};
    for (size_t p = 0; p < pairs.size(); ++p) {
        of[size_t(pairs[p].first)] = {static_cast<uint8_t>(p), 0};
        of[size_t(pairs[p].second)] = {static_cast<uint8_t>(p), 1};
    }
    return of;
}();

namespace {

// A fresh render's Twister is seeded with its seed alone; a resumed one's
// with the frame's count beside it.
std::mt19937 seeded_twister(int32_t seed, uint64_t earlier) {
    if (earlier == 0) return std::mt19937(static_cast<uint32_t>(seed));
    std::seed_seq words{static_cast<uint32_t>(seed), static_cast<uint32_t>(earlier),
                        static_cast<uint32_t>(earlier >> 32)};
    return std::mt19937(words);
}

}  // namespace

lvx_rqmc_c::lvx_rqmc_c(sample_block_counter_c* blocks, int32_t seed, uint64_t render_key, uint64_t earlier)
    : twister(seeded_twister(seed, earlier)), blocks(blocks), key(render_key) {
    blocks->reset();
    // Every dimension reads 0 until the first sample.
    for (cached_t& c : cache) c = {0, 0.0};
    for (int32_t p = 0; p < pair_count; ++p)
        pair_keys[p] = mix64(key + static_cast<uint64_t>(p + 1) * 0xd1b54a32d192ed03ull);
}
