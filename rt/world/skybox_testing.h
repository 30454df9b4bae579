#pragma once
// Test support for the sky box: pointing its map rows at files, a back end
// that keeps the texels of every texture made, waiting for its cube, and a
// start from no cubes at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_cube_share.h"
#include "testing/hal_recording.h"
#include "testing/poll_until.h"

inline void point_at(pblock_c& block, const std::string& path) {
    auto* map = static_cast<lvx_map_c*>(block.custom_data(SKYBOX_MAP));
    map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
}

// Keeps the texels of every texture made, by handle.
struct texture_keeping_hal_c : hal_recording_c {
    int32_t create_texture(img_c* image, int32_t flags) override {
        const int32_t h = hal_recording_c::create_texture(image, flags);
        if (h >= 0) {
            const float* t = reinterpret_cast<const float*>(image->buf());
            texels.resize(size_t(h) + 1);
            texels[size_t(h)].assign(t, t + image->byte_size(0, image->mip_count) / 4);
        }
        return h;
    }
    std::vector<std::vector<float>> texels;
};

// Frame starts until the sky box's cube is made (or its making failed);
// false once the test's hang guard has passed.
inline bool wait_for_cube(ozm_skybox_c& skybox, hal_c& hal, trace_c* logger) {
    return poll_until([&] {
        skybox.take_finished_cube(hal, logger);
        return !skybox.making_cube();
    });
}

// A test's start: no cube kept or shared from the tests before, so that
// every making it waits for starts, however often the tests run in one
// process. Makings of earlier tests, told to stop, end first: they hold
// places of the process's bound.
inline void start_without_sky_cubes() {
    ASSERT_TRUE(poll_until([] { return skybox_cube_makings().running() == 0; }));
    skybox_cube_shares().forget_all();
}
