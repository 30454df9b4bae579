#include "render/material/dirt_occlusion.h"

#include <gtest/gtest.h>

#include "render/engine/sampler.h"
#include "render/material/ray_query_testing.h"

namespace {

class DirtOcclusion : public ::testing::Test {
protected:
    // The shaded point: the origin, facing up.
    ray_hit_t point() const {
        ray_hit_t hit;
        hit.normal[2] = 1;
        return hit;
    }
    // The share of n answers that found something.
    double share(const ray_query_c& scene, double range, int n = 4000) {
        const ray_hit_t hit = point();
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += dirt_occlusion(sampler, scene, hit, range);
        return sum / n;
    }

    sample_block_counter_c blocks;
    lvx_rqmc_c sampler{&blocks, 11};
};

TEST_F(DirtOcclusion, FindsTheSurfacesWithinTheRangeOnly) {
    brute_force_query_c box;
    box.add_box(1);
    EXPECT_EQ(share(box, 10.24), 1.0) << "inside a closed box every ray meets a wall";
    EXPECT_EQ(share(box, 0.5), 0.0) << "no wall within half a unit of the centre";
    EXPECT_EQ(share(box, 0), 0.0);
    EXPECT_EQ(share(box, -3), 0.0) << "a negative range is no range";
    EXPECT_EQ(box.last_upper, 0.0);
}

TEST_F(DirtOcclusion, TheSurfaceUnderThePointDoesNotCount) {
    brute_force_query_c floor;
    floor.add_square_z(-5, 5, -5, 5, 0);
    EXPECT_EQ(share(floor, 100), 0.0);
}

TEST_F(DirtOcclusion, AverageIsTheCosineWeightedShareOfTheBlockedDirections) {
    // A wall at x = 0.25 blocks every ray leaning toward +x: half of them.
    brute_force_query_c wall;
    wall.add_square_x(0.25, -1000, 1000, -1000, 1000);
    EXPECT_NEAR(share(wall, 1e6, 20000), 0.5, 0.02);
    // A ceiling at height 1 within a range of 2: directions with
    // cos(theta) > 0.5, a cosine-weighted share of 1 - 0.5^2.
    brute_force_query_c ceiling;
    ceiling.add_square_z(-1000, 1000, -1000, 1000, 1);
    EXPECT_NEAR(share(ceiling, 2, 20000), 0.75, 0.02);
}

TEST_F(DirtOcclusion, TakesTwoTwisterDrawsPerAnswer) {
    brute_force_query_c box;
    box.add_box(1);
    sample_block_counter_c other_blocks;
    lvx_rqmc_c twin(&other_blocks, 11);
    dirt_occlusion(sampler, box, point(), 1);
    twin.random2();
    twin.random2();
    EXPECT_EQ(sampler.random2(), twin.random2());
    EXPECT_EQ(box.queries, 1);
}

}  // namespace
