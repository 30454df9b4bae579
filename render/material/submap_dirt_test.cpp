/*
 * Tests for the dirt submap. They check the "ao" block it builds, and the tile ramp it returns
 * when the worker, scene or hit is missing. They check how its centimetre Range becomes the upper
 * bound of the one ray it casts, and that its random draws come from the worker's sampler. The
 * fixture shades an upward normal inside a box room whose walls stand 2 units away.
 */
#include "render/material/submap_dirt.h"

#include <gtest/gtest.h>

#include "foundation/image/img_format.h"
#include "render/engine/thread.h"
#include "render/material/procedural_testing.h"
#include "render/material/ray_query_testing.h"

namespace {

class DirtSubmap : public ::testing::Test {
protected:
    void SetUp() override {
        hit.normal[2] = 1;
        room.add_box(2);  // walls 2 units from the shaded point
    }
    float at(const ray_query_c* scene, lvx_thread_c* worker, const ray_hit_t* where, double u = 0.3) {
        const double uv[2] = {u, 0.8};
        // Seeded with -1, a value evaluate never yields here, so an output left unwritten shows in
        // the value returned.
        color3_t out{{-1, -1, -1}};
        dirt.evaluate(worker, scene, where, uv, out, false);
        // Evaluate writes one value into all three channels; these checks hold it to that.
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[0], out[2]);
        return out[0];
    }

    lvx_submap_dirt_c dirt;
    pblock_c& ao = dirt.blocks[2];
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 3, nullptr};
    ray_hit_t hit;
    brute_force_query_c room;
};

TEST_F(DirtSubmap, BuildsARangeRowThatNobodyHears) {
    EXPECT_EQ(dirt.type_id(), SUBMAP_DIRT);
    EXPECT_EQ(dirt.block_count(), 3);
    EXPECT_EQ(dirt.get_format(), OZMSDK_IMG_FORMAT_R32F);
    EXPECT_STREQ(ao.name, "ao");
    EXPECT_STREQ(ao.description, "Ambient occlusion");
    ASSERT_EQ(ao.value_count(), 1);
    EXPECT_FLOAT_EQ(ao.get_float(DIRT_RANGE), 25.0f);
    EXPECT_STREQ(ao.value(DIRT_RANGE)->units, "cm");
    EXPECT_EQ(ao.value(DIRT_RANGE)->listener, nullptr);
}

TEST_F(DirtSubmap, PreviewsShowTheRampAcrossTheTile) {
    const struct {
        double u;
        float grey;
    } ramp[] = {{0.0, 0}, {0.25, 0.25f}, {0.7, 0.7f}, {1.25, 0.25f}, {-0.25, 0.75f}};
    for (const auto& r : ramp) expect_grey(evaluate_at(dirt, r.u, 0.5), r.grey);
    EXPECT_FLOAT_EQ(at(&room, nullptr, &hit, 0.6), 0.6f) << "no worker";
    EXPECT_FLOAT_EQ(at(nullptr, &worker, &hit, 0.6), 0.6f) << "no scene";
    EXPECT_FLOAT_EQ(at(&room, &worker, nullptr, 0.6), 0.6f) << "no hit";
    // None of the preview paths may cast a ray.
    EXPECT_EQ(room.queries, 0);
}

TEST_F(DirtSubmap, RangeInCentimetresBoundsTheRay) {
    // 25 cm are 10.24 units: every wall is in reach.
    EXPECT_EQ(at(&room, &worker, &hit), 1.0f);
    // last_upper is the bound the query was given, 25 times the scene's units per centimetre.
    EXPECT_FLOAT_EQ(room.last_upper, 10.24f);
    ao.set_float(DIRT_RANGE, 4.0f);  // 1.6384 units: none is
    EXPECT_EQ(at(&room, &worker, &hit), 0.0f);
    ao.set_float(DIRT_RANGE, 0);
    // A zero range reaches nothing, and the nearest wall is 2 units away.
    EXPECT_EQ(at(&room, &worker, &hit), 0.0f);
    ao.set_float(DIRT_RANGE, -50);  // from a file: no bound would see every wall
    EXPECT_EQ(at(&room, &worker, &hit), 0.0f);
    // The range is limited to its minimum of 0, so the bound is 0 rather than unlimited.
    EXPECT_EQ(room.last_upper, 0.0);
    EXPECT_EQ(room.queries, 4) << "one ray per evaluation";
}

TEST_F(DirtSubmap, UsesTheWorkersOwnTwister) {
    sample_block_counter_c other;
    lvx_thread_c twin(&other, 3, nullptr);
    at(&room, &worker, &hit);
    at(&room, &worker, &hit);
    // The test expects each evaluation to take two draws. After four draws the twin matches the
    // worker only if both evaluations drew from the worker's own sampler.
    for (int i = 0; i < 4; ++i) twin.sampler.random2();
    EXPECT_EQ(worker.sampler.random2(), twin.sampler.random2());
}

}  // namespace
