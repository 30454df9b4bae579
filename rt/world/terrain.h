#pragma once
// The scene's terrain and ocean: settings only, kept with the scene; they
// build without fault and draw nothing.

#include "rt/world/renderable.h"
#include "ui/pblock/pblock.h"

enum TERRAIN_VALUE : int32_t { TERRAIN_SUN_SHADOWS, TERRAIN_DETAIL_DIST, TERRAIN_WIND_ANGLE, TERRAIN_WIND_SPEED };
enum FOG_VALUE : int32_t { FOG_MAX_DIST, FOG_ENV_MULTIPLIER };

class ozm_terrain_c : public ozm_renderable_c {
public:
    ozm_terrain_c();
    pblock_c terrain, fog;
};

class ozm_ocean_c : public ozm_renderable_c {
public:
    ozm_ocean_c();
    pblock_c ocean;
};
