/*
 * Builds one colour map for each submap type from SUBMAP_BITMAP to SUBMAP_COLORGEN, each with
 * rotation, tiling, a warp mode, gamma and saturation changed from their defaults. Spectrum, bump
 * normal and threshold are evaluated over a grid as a reference on the calling thread, with no
 * lvx_thread_c. Eight std::threads, each with its own lvx_thread_c, then sample the same maps at
 * once and must reproduce that reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/map.h"

namespace {

constexpr int32_t grid_side = 24;

struct result_t {
    spectrum_t spectrum;
    float normal[3];
    bool opaque;
};

// Results are appended in map, row, column order, so index k means the same sample in every run.
std::vector<result_t> evaluate_all(const std::vector<std::unique_ptr<lvx_map_c>>& maps, lvx_thread_c* thread,
                                   const ray_hit_t* hit) {
    std::vector<result_t> results;
    for (const auto& map : maps)
        for (int32_t j = 0; j < grid_side; ++j)
            for (int32_t i = 0; i < grid_side; ++i) {
                // Coordinates span -0.9375 to 1.9375, so tiling and warping also act outside the
                // unit square.
                const double uv[2] = {(i + 0.5) / grid_side * 3.0 - 1.0, (j + 0.5) / grid_side * 3.0 - 1.0};
                result_t r;
                map->sample_spectrum(thread, nullptr, hit, uv, r.spectrum);
                map->bump_normal(thread, nullptr, hit, uv, r.normal);
                r.opaque = map->threshold_test(thread, nullptr, hit, uv);
                results.push_back(r);
            }
    return results;
}

// Render workers evaluate the same maps at once without locks; run under
// the sanitizer builds this also shows that nothing shared is written.
TEST(map_threads, eight_workers_get_the_results_of_one) {
    std::vector<std::unique_ptr<lvx_map_c>> maps;
    for (int32_t type = SUBMAP_BITMAP; type <= SUBMAP_COLORGEN; ++type) {
        auto map = std::make_unique<lvx_map_c>(MAP_KIND_COLOR);
        map->create_submap(type);
        map->factor_block.set_float(MAP_FACTOR, 60.0f);
        map->submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_ANGLE_W, 30.0f);
        map->submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_TILE_U, 2.5f);
        map->submap->blocks[SUBMAP_BLOCK_UVW].set_int(UVW_WARP, type % 3);
        map->submap->blocks[SUBMAP_BLOCK_RGB].set_int(RGB_GAMMA, 25);
        map->submap->blocks[SUBMAP_BLOCK_RGB].set_int(RGB_SATURATION, -40);
        maps.push_back(std::move(map));
    }
    const std::vector<result_t> reference = evaluate_all(maps, nullptr, nullptr);

    sample_block_counter_c blocks;
    constexpr int32_t workers = 8;
    std::vector<std::unique_ptr<lvx_thread_c>> threads;
    // All workers share one sample_block_counter_c and get ids 100 to 107.
    for (int32_t w = 0; w < workers; ++w)
        threads.push_back(std::make_unique<lvx_thread_c>(&blocks, 100 + w, nullptr));
    std::vector<std::vector<result_t>> results(workers);
    std::vector<std::thread> running;
    // Each worker writes only its own slot of results; maps and threads are only read here.
    for (int32_t w = 0; w < workers; ++w)
        running.emplace_back([&, w] { results[w] = evaluate_all(maps, threads[w].get(), nullptr); });
    for (std::thread& t : running) t.join();

    for (int32_t w = 0; w < workers; ++w) {
        ASSERT_EQ(results[w].size(), reference.size());
        // The comparison is exact: sharing the maps across threads must not change a single bit.
        for (size_t k = 0; k < reference.size(); ++k) {
            ASSERT_EQ(results[w][k].opaque, reference[k].opaque) << w << " " << k;
            for (int b = 0; b < spectrum_bands; ++b)
                ASSERT_EQ(results[w][k].spectrum[b], reference[k].spectrum[b]) << w << " " << k;
            for (int c = 0; c < 3; ++c) ASSERT_EQ(results[w][k].normal[c], reference[k].normal[c]) << w << " " << k;
        }
    }
}

}  // namespace
