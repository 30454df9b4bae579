/*
 * Builds the parameter blocks that hold the terrain's and the ocean's settings. The terrain owns a
 * terrain block and a fog block, and the ocean owns one block with the same two rows as fog. Each
 * row gives its id, name, description and data type, then its controls, default, range and units,
 * and ends with PBLOCK_TAG_END. One more PBLOCK_TAG_END closes the list.
 */
#include "rt/world/terrain.h"

namespace {

// The fog block and the ocean block share their rows.
void define_distance_block(pblock_c& block, const char* name, const char* description, void* owner) {
    // The ocean block reuses the FOG_VALUE ids, so FOG_MAX_DIST and FOG_ENV_MULTIPLIER address its
    // rows too: 1000 m by default within 10 to 10000, and 100 % within 1 to 100.
    block.create(
        name, description, owner,
        {PBLOCK_TAG_BEGIN,
         FOG_MAX_DIST, "Max dist", "Maximum distance", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1000, PBLOCK_TAG_RANGE, 10, 10000, PBLOCK_TAG_UNITS, "m", PBLOCK_TAG_END,
         FOG_ENV_MULTIPLIER, "Env multiplier", "Environment multiplier", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

}  // namespace

ozm_terrain_c::ozm_terrain_c() {
    // Rows are looked up by TERRAIN_VALUE ids; the two wind rows come after a "Wind" label and
    // before PBLOCK_TAG_ROW_END.
    terrain.create(
        "terrain", "Terrain properties", this,
        {PBLOCK_TAG_BEGIN,
         TERRAIN_SUN_SHADOWS, "Sun shadows", "Use Sun shadows", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         TERRAIN_DETAIL_DIST, "Detail dist", "Detail textures distance", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1000, PBLOCK_TAG_RANGE, 10, 10000, PBLOCK_TAG_UNITS, "m", PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Wind",
         TERRAIN_WIND_ANGLE, "Wind angle", "Wind yaw angle", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 45, PBLOCK_TAG_RANGE, 0, 360, PBLOCK_TAG_UNITS, "\xBA", PBLOCK_TAG_END,
         TERRAIN_WIND_SPEED, "Wind speed", "Wind speed", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_UNITS, "m/s", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    define_distance_block(fog, "fog", "Fog properties", this);
}

ozm_ocean_c::ozm_ocean_c() { define_distance_block(ocean, "ocean", "Ocean properties", this); }
