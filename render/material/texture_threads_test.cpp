// Maps of every texture kind evaluated by eight workers at once, as a render
// does: each worker must get exactly what a lone worker gets, and the
// sanitizer builds must find no race and no bad access.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/map.h"
#include "render/material/ray_query_testing.h"
#include "render/material/submap_checker.h"
#include "render/material/submap_bitmap.h"
#include "render/material/submap_colorgen.h"
#include "render/material/submap_dirt.h"
#include "render/material/submap_gradient.h"
#include "render/material/submap_noise.h"
#include "render/material/submap_rotation.h"
#include "testing/temp_folder.h"

namespace {

// Threads that run evaluate_all at once, each also evaluating the dirt map directly.
constexpr int worker_count = 8;
constexpr int point_count = 61;

// A lookup point: its coordinates and a hit with an upward normal and a position that varies with
// the point.
struct sample_point_t {
    double uv[2];
    ray_hit_t hit;
};

class TextureThreads : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        // A 16 by 16 RGBA16 image whose channels run through i * 977 wrapped to 16 bits, saved for
        // the bitmap map to load.
        img_c image(16, 16, OZMSDK_IMG_FORMAT_RGBA16, 1, 1, nullptr);
        auto* channels = reinterpret_cast<uint16_t*>(image.buffer);
        for (int i = 0; i < 16 * 16 * 4; ++i) channels[i] = uint16_t(i * 977);
        ASSERT_TRUE(image.save(at("deep.png").c_str(), 0));

        // Each kind gets non-default settings so its modifier, warp or type branches run under the
        // threads; the dirt map must stay last, since the test reads it through maps.back().
        lvx_map_c& bitmap = add(SUBMAP_BITMAP, MAP_KIND_COLOR);
        bitmap.submap->blocks[2].set_text(BITMAP_PATH, at("deep.png").c_str());
        ASSERT_TRUE(bitmap.submap->load());
        bitmap.submap->blocks[SUBMAP_BLOCK_RGB].set_int(RGB_GAMMA, 40);
        bitmap.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_ANGLE_W, 30);
        add(SUBMAP_CHECKER, MAP_KIND_COLOR).submap->blocks[2].set_int(CHECKER_TYPE_VALUE, CHECKER_GRID);
        lvx_map_c& noise = add(SUBMAP_NOISE, MAP_KIND_BUMP);
        noise.submap->blocks[2].set_int(NOISE_SPATIAL, 1);
        noise.submap->blocks[2].set_int(NOISE_OCTAVES, 8);
        noise.submap->blocks[SUBMAP_BLOCK_UVW].set_int(UVW_WARP, 1);
        add(SUBMAP_NOISE, MAP_KIND_SCALAR).submap->blocks[2].set_int(NOISE_TYPE_VALUE, NOISE_TURBULENCE);
        add(SUBMAP_ROTATION, MAP_KIND_SCALAR).submap->blocks[2].set_int(ROTATION_TYPE_VALUE, ROTATION_SHEET_METAL);
        lvx_map_c& gradient = add(SUBMAP_GRADIENT, MAP_KIND_SCALAR);
        gradient.submap->blocks[2].set_int(GRADIENT_TYPE_VALUE, GRADIENT_SIGMOID);
        gradient.submap->blocks[SUBMAP_BLOCK_RGB].set_int(RGB_CONTRAST, 30);
        lvx_map_c& colorgen = add(SUBMAP_COLORGEN, MAP_KIND_COLOR);
        colorgen.submap->blocks[2].set_int(COLORGEN_NUMBER, 5);
        colorgen.submap->blocks[2].set_int(COLORGEN_VARIANCE, 20);
        add(SUBMAP_DIRT, MAP_KIND_SCALAR);

        for (int i = 0; i < point_count; ++i) {
            sample_point_t p;
            // Coordinates start at (-3, -5) and step by 0.173 and 0.311, so most points fall
            // outside the unit square.
            p.uv[0] = i * 0.173 - 3;
            p.uv[1] = i * 0.311 - 5;
            p.hit.position[0] = i * 0.7 - 30;
            p.hit.position[1] = i * 0.05;
            p.hit.position[2] = 3 - i * 0.2;
            p.hit.normal[2] = 1;
            points.push_back(p);
        }
        // The box passed as the scene when the test evaluates the dirt map directly.
        room.add_box(2);
    }

    // Maps are held in unique_ptrs, so the reference returned here stays valid while later calls
    // grow the vector.
    lvx_map_c& add(int32_t type, int32_t kind) {
        maps.push_back(std::make_unique<lvx_map_c>(kind));
        lvx_map_c& map = *maps.back();
        map.create_submap(type);
        map.factor_block.set_int(MAP_ACTIVE, 1);
        map.factor_block.set_float(MAP_FACTOR, 150);
        return map;
    }

    // What every map gives at every point, with and without the hit.
    std::vector<double> evaluate_all() const {
        std::vector<double> out;
        for (const auto& map : maps)
            for (const sample_point_t& p : points)
                for (const ray_hit_t* hit : {&p.hit, static_cast<const ray_hit_t*>(nullptr)}) {
                    spectrum_t spectrum;
                    map->sample_spectrum(nullptr, nullptr, hit, p.uv, spectrum);
                    out.insert(out.end(), spectrum.v, spectrum.v + spectrum_bands);
                    out.push_back(map->sample_scalar(nullptr, nullptr, hit, p.uv));
                    out.push_back(map->threshold_test(nullptr, nullptr, hit, p.uv));
                    float normal[3];
                    map->bump_normal(nullptr, nullptr, hit, p.uv, normal);
                    out.insert(out.end(), normal, normal + 3);
                }
        return out;
    }

    std::vector<std::unique_ptr<lvx_map_c>> maps;
    std::vector<sample_point_t> points;
    brute_force_query_c room;
};

TEST_F(TextureThreads, EightWorkersGetWhatOneGets) {
    // The single-threaded result every worker must match exactly.
    const std::vector<double> expected = evaluate_all();
    const auto& dirt = static_cast<const lvx_submap_dirt_c&>(*maps.back()->submap);
    int differing[worker_count] = {};
    float occluded[worker_count] = {};
    std::vector<std::thread> workers;
    for (int w = 0; w < worker_count; ++w) {
        workers.emplace_back([&, w] {
            // Each worker owns its counter and its lvx_thread_c, numbered by w; only the maps and
            // the room are shared.
            sample_block_counter_c blocks;
            lvx_thread_c worker(&blocks, w, nullptr);
            ray_hit_t centre;
            centre.normal[2] = 1;
            const double uv[2] = {0.5, 0.5};
            for (int pass = 0; pass < 4; ++pass) {
                // Compared with !=, so a difference in any one double counts the pass as
                // differing.
                if (evaluate_all() != expected) ++differing[w];
                for (int i = 0; i < 50; ++i) {
                    color3_t c;
                    dirt.evaluate(&worker, &room, &centre, uv, c, false);
                    // Green is summed over 4 passes of 50 evaluations; the test expects exactly
                    // 200, so each evaluation must give green 1.
                    occluded[w] += c[1];
                }
            }
        });
    }
    // Joined before reading: each worker writes only its own slots of differing and occluded.
    for (std::thread& worker : workers) worker.join();
    for (int w = 0; w < worker_count; ++w) {
        EXPECT_EQ(differing[w], 0) << "worker " << w;
        EXPECT_EQ(occluded[w], 200) << "worker " << w;
    }
}

}  // namespace
