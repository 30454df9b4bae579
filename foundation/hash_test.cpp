/*
 * Pins both hashes to fixed outputs for small keys and checks unit length over a thousand keys.
 */
#include "foundation/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HashUint32, KnownValues) {
    EXPECT_EQ(hash_uint32(0), 0x6B4ED927u);
    EXPECT_EQ(hash_uint32(1), 0xB48681B6u);
}

TEST(HashToUnitVector, KnownVectorOfZero) {
    float v[3];
    const float z = hash_to_unit_vector(v, 0);
    // From the inner hash 0x2B4ED927: fields 295, 950 and 692 out of 1023.
    EXPECT_NEAR(v[0], -0.4153, 1e-4);
    EXPECT_NEAR(v[1], 0.8412, 1e-4);
    EXPECT_NEAR(v[2], 0.3463, 1e-4);
    EXPECT_EQ(z, v[2]);
}

TEST(HashToUnitVector, AlwaysUnitLength) {
    for (uint32_t key = 0; key < 1000; ++key) {
        float v[3];
        // Multiplying by the large odd constant spreads the keys across the whole 32-bit range
        // rather than testing only small values.
        hash_to_unit_vector(v, key * 2654435761u);
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1, 1e-5) << key;
    }
}

}  // namespace
