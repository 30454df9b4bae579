/*
 * Tests the sky dome geometry and the creation of the engine's sky resources. Known points must
 * lie on the sphere of radius 40960. The strip's row joins must link column 19 to column 0, and
 * column 20 must never be drawn. create_env_resources must issue its six back-end calls in order
 * and stop at the first one refused.
 */
#include "rt/world/sky_dome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/hal/shader_file.h"
#include "testing/hal_recording.h"

TEST(SkyDome, PolesAndEquatorSitOnTheSphere) {
    std::vector<float> p(sky_dome_vertex_count * 3);
    sky_dome_vertices(p.data());
    struct expected_t {
        int index;
        float x, y, z;
    };
    // The top pole, the equator a quarter turn round (row 10, column 5),
    // the bottom pole, and column 20 back at column 0 of its row.
    const expected_t cases[] = {
        {0, 0, 0, 40960}, {21 * 10 + 5, 0, 40960, 0}, {440, 0, 0, -40960}, {21 * 10 + 20, 40960, 0, 0}};
    for (const expected_t& c : cases) {
        // A tolerance of 0.02 allows for single-precision sine and cosine at a radius of 40960.
        EXPECT_NEAR(p[size_t(c.index) * 3 + 0], c.x, 0.02f) << c.index;
        EXPECT_NEAR(p[size_t(c.index) * 3 + 1], c.y, 0.02f) << c.index;
        EXPECT_NEAR(p[size_t(c.index) * 3 + 2], c.z, 0.02f) << c.index;
    }
    // The top pole is exact, since sin(0) is 0 and cos(0) is 1.
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[2], 40960.0f);
}

TEST(SkyDome, OneStripClosesTheSeamAtEveryRowJoin) {
    std::vector<uint16_t> index(sky_dome_index_count);
    sky_dome_indices(index.data());
    EXPECT_EQ(std::vector<uint16_t>(index.begin(), index.begin() + 4), (std::vector<uint16_t>{0, 21, 1, 22}));
    // There are 20 row pairs but only 19 joins between them. For r = 0 the check is indices 38 to
    // 41 holding 19, 40, 21, 42.
    for (int r = 0; r < 19; ++r) {
        // Strip triangles 40 r + 38 and 40 r + 39 join column 19 to column 0.
        const size_t at = size_t(40 * r + 38);
        EXPECT_EQ(index[at], 21 * r + 19) << r;
        EXPECT_EQ(index[at + 1], 21 * r + 40) << r;
        EXPECT_EQ(index[at + 2], 21 * r + 21) << r;
        EXPECT_EQ(index[at + 3], 21 * r + 42) << r;
    }
    for (uint16_t i : index) {
        EXPECT_LT(i, sky_dome_vertex_count);
        // i % 21 is the column of the vertex.
        EXPECT_NE(i % 21, 20) << "column 20 is never drawn";
    }
}

TEST(SkyDome, ResourcesInOrderAndStopAtTheFirstFailure) {
    hal_recording_c hal;
    hal_shader_texts_t env, bkg;
    // Only the vertex and fragment stages are given, so the recording lists just those two.
    env.vertex = env.fragment = bkg.vertex = bkg.fragment = "text";
    ozm_sky_resources_t made;
    ASSERT_TRUE(create_env_resources(hal, env, bkg, made));
    // The buffer size is 441 vertices x 12 bytes = 5292.
    EXPECT_EQ(hal.calls, (std::vector<std::string>{
                             "add_vertex_buffer 0 bytes 5292 kind 0",
                             "add_index_buffer 0 count 800 size 2 kind 0",
                             "add_shader 0 ozm_env vertex fragment",
                             "add_vertex_format 0 shader 0: 0/1/0/3",
                             "add_shader 1 ozm_bkg vertex fragment",
                             "add_vertex_format 1 shader 1: 0/1/0/2 0/2/0/2",
                         }));
    EXPECT_EQ(made.env_shader, 0);
    EXPECT_EQ(made.bkg_format, 1);

    // The recording back end refuses a shader without stages.
    hal_recording_c refusing;
    ozm_sky_resources_t partial;
    // Empty env texts are refused at the third call. The refused call is still recorded, bkg is
    // never tried, and both shader handles keep -1.
    EXPECT_FALSE(create_env_resources(refusing, hal_shader_texts_t{}, bkg, partial));
    EXPECT_EQ(refusing.calls.size(), 3u);
    EXPECT_EQ(partial.env_shader, -1);
    EXPECT_EQ(partial.bkg_shader, -1);
}
