/*
 * Builds a light's two parameter blocks: a debug block holding the wireframe switch, and a main
 * block holding mode, type, length, radius and power. It then turns them into the wireframe shape.
 * Length and radius are stored in cm and converted to engine units only when the wireframe is
 * asked for.
 */
#include "rt/world/entity_light.h"

namespace {

// The size of the shapes that do not follow the rows.
constexpr float fixed_size = 3.072f;

}  // namespace

ozm_entity_light_c::ozm_entity_light_c() {
    // In each tag list, a value runs from its id to its own PBLOCK_TAG_END, and the final
    // PBLOCK_TAG_END closes the list. Wireframe is on by default.
    blocks[LIGHT_BLOCK_DEBUG].create(
        "debug", "Light debugging", this,
        {PBLOCK_TAG_BEGIN,
         LIGHT_WIREFRAME, "Wireframe", "Display wireframe", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Each combo's strings follow their count, and a string's position is the stored value. So the
    // strings must stay in LIGHT_MODE_KIND and LIGHT_TYPE_KIND order. The defaults are "Both
    // static and dynamic" and "Omnidirectional".
    blocks[LIGHT_BLOCK_MAIN].create(
        "main", "Main properties", this,
        {PBLOCK_TAG_BEGIN,
         LIGHT_MODE, "Mode", "Light mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Static only", "Both static and dynamic", "Dynamic only",
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         LIGHT_TYPE, "Type", "Light type", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "Omnidirectional", "Directional field", "Cone spotlight",
             "Area light", PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         LIGHT_LENGTH, "Length", "Light length", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25.0, PBLOCK_TAG_RANGE, 1.0, 10000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         LIGHT_RADIUS, "Radius", "Light radius", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 10.0, PBLOCK_TAG_RANGE, 1.0, 10000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         LIGHT_POWER, "Power", "Light power", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 1.0, 10000.0, PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

light_wire_t ozm_entity_light_c::wireframe() const {
    // When the wireframe is off, the result is returned before the main block is read.
    if (blocks[LIGHT_BLOCK_DEBUG].get_int(LIGHT_WIREFRAME) == 0) return {LIGHT_SHAPE_NONE, 0, 0};
    const pblock_c& main = blocks[LIGHT_BLOCK_MAIN];
    // For example, the default length of 25 cm becomes 10.24 units at 0.4096 units per cm.
    const float length = main.get_float(LIGHT_LENGTH) * entity_units_per_cm;
    const float radius = main.get_float(LIGHT_RADIUS) * entity_units_per_cm;
    // The default branch takes both LIGHT_CONE and any unknown type value, so both draw a cone.
    switch (main.get_int(LIGHT_TYPE)) {
        case LIGHT_OMNI: return {LIGHT_SHAPE_CIRCLES, 0, fixed_size};
        case LIGHT_DIRECTIONAL: return {LIGHT_SHAPE_CYLINDER, fixed_size, fixed_size};
        // An area light uses the fixed size for its length but takes "Radius" from the block.
        case LIGHT_AREA: return {LIGHT_SHAPE_RECT, fixed_size, radius};
        default: return {LIGHT_SHAPE_CONE, length, radius};
    }
}
