/*
 * Checks that ids come from one rising counter, that renew moves past every id handed out, and
 * that the id hash gives fixed unit vectors for any id, negative ones included.
 */
#include "ui/pblock/cuid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Cuid, IdsFollowOneAnotherAndRenewGoesPastThemAll) {
    cuid_c a, b;
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_GE(a.id, 1);
    a.renew();
    EXPECT_GT(a.id, b.id);
    cuid_c c;
    EXPECT_EQ(c.id, a.id + 1);
}

TEST(Cuid, HashGivesStableUnitVectors) {
    cuid_c object;
    object.id = 0;
    float v[3];
    object.hash_to_unit_vector(v);
    EXPECT_NEAR(v[0], -0.4153f, 1e-4f);
    EXPECT_NEAR(v[1], 0.8412f, 1e-4f);
    EXPECT_NEAR(v[2], 0.3463f, 1e-4f);
    // Negative ids reach the hash as their uint32_t bits, so -1 is hashed as the largest unsigned
    // value.
    for (int32_t id : {1, 2, 77, 65535, -1, INT32_MAX}) {
        object.id = id;
        object.hash_to_unit_vector(v);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f, 1e-5f) << id;
    }
}

}  // namespace
