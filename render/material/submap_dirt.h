#pragma once
// An ambient-occlusion mask: one ray per evaluation, cast about the shading
// normal, answers whether anything lies within the range. The progressive
// render averages the answers into the share of occluded directions.

#include "render/material/submap.h"

class ray_query_c;

// Values of the "ao" block (block 2).
enum DIRT_VALUE : int32_t { DIRT_RANGE = 0 };

class lvx_submap_dirt_c : public lvx_submap_c {
public:
    lvx_submap_dirt_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return SUBMAP_DIRT; }
    int32_t get_format() const override;
    // Without a thread, a scene or a hit (previews) the grey ramp of u
    // across the tile, else 1 when the ray met something within "Range",
    // 0 when not.
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;
};
