/*
 * Checks a new light's blocks and defaults. It then checks the wireframe's shape and sizes for
 * each type, including an unknown type, after a change of length, and with the wireframe switched
 * off.
 */
#include "rt/world/entity_light.h"

#include <gtest/gtest.h>

namespace {

TEST(EntityLight, BlocksAndDefaults) {
    const ozm_entity_light_c light;
    EXPECT_EQ(light.block_count(), 3);
    EXPECT_EQ(light.type_id(), OZMSDK_ENTITY_LIGHT);
    // Only blocks 1 and 2 carry values, even though block_count reports 3.
    EXPECT_STREQ(light.blocks[1].name, "debug");
    EXPECT_STREQ(light.blocks[2].name, "main");
    const pblock_c& main = light.blocks[LIGHT_BLOCK_MAIN];
    EXPECT_EQ(main.get_int(LIGHT_MODE), LIGHT_STATIC_AND_DYNAMIC);
    EXPECT_EQ(main.get_int(LIGHT_TYPE), LIGHT_OMNI);
    EXPECT_EQ(main.get_float(LIGHT_LENGTH), 25.0f);
    EXPECT_EQ(main.get_float(LIGHT_RADIUS), 10.0f);
    EXPECT_EQ(main.get_float(LIGHT_POWER), 100.0f);
    EXPECT_EQ(main.value(LIGHT_TYPE)->combo_count(), 4);
    EXPECT_STREQ(main.value(LIGHT_POWER)->units, "%");
}

TEST(EntityLight, WireframeByType) {
    ozm_entity_light_c light;
    pblock_c& main = light.blocks[LIGHT_BLOCK_MAIN];
    struct case_t {
        int32_t type;
        LIGHT_SHAPE shape;
        float length, radius;
    };
    // Lengths in cm times 0.4096 engine units.
    const case_t cases[] = {
        {LIGHT_OMNI, LIGHT_SHAPE_CIRCLES, 0, 3.072f},
        {LIGHT_DIRECTIONAL, LIGHT_SHAPE_CYLINDER, 3.072f, 3.072f},
        {LIGHT_CONE, LIGHT_SHAPE_CONE, 10.24f, 4.096f},
        {LIGHT_AREA, LIGHT_SHAPE_RECT, 3.072f, 4.096f},
        {7, LIGHT_SHAPE_CONE, 10.24f, 4.096f},  // unknown types draw the cone
    };
    // Each case changes only the type, so length and radius stay at their defaults of 25 cm and 10
    // cm. These give 10.24 and 4.096 units wherever the wireframe takes them.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.type);
        main.set_int(LIGHT_TYPE, c.type);
        const light_wire_t wire = light.wireframe();
        EXPECT_EQ(wire.shape, c.shape);
        EXPECT_NEAR(wire.length, c.length, 1e-5f);
        EXPECT_NEAR(wire.radius, c.radius, 1e-5f);
    }
    // 100 cm × 0.4096 gives 40.96 units; the type is set to cone so that the length is used.
    main.set_float(LIGHT_LENGTH, 100);
    main.set_int(LIGHT_TYPE, LIGHT_CONE);
    EXPECT_NEAR(light.wireframe().length, 40.96f, 1e-4f);
    // Turning the switch off gives LIGHT_SHAPE_NONE whatever the type.
    light.blocks[LIGHT_BLOCK_DEBUG].set_int(LIGHT_WIREFRAME, 0);
    EXPECT_EQ(light.wireframe().shape, LIGHT_SHAPE_NONE);
}

}  // namespace
