/*
 * Checks with a recording HAL that the three single passes are built before the four tonemaps.
 */
#include "rt/engine/post_shaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/hal_recording.h"

namespace {

TEST(PostShaders, BuildsThePassesThenTheTonemapsAndTheScreenFormat) {
    hal_recording_c hal;
    engine_post_shaders_t set;
    ASSERT_TRUE(engine_build_post_shaders(hal, 4, set));
    const std::vector<std::string> names = {"ozm_adaptation", "ozm_overlay",    "ozm_bloom",     "ozm_tonemap_00",
                                            "ozm_tonemap_01", "ozm_tonemap_10", "ozm_tonemap_11"};
    EXPECT_EQ(hal.shader_names, names);
    // Handles count up from 0 in build order, so tonemap[1][0], the sixth shader, gets 5.
    EXPECT_EQ(set.tonemap[1][0], 5);
    EXPECT_EQ(hal.calls.back(), "add_vertex_format 0 shader 3: 0/1/0/2 0/2/0/2");
}

}  // namespace
