#pragma once
// A colour per object: one of up to eight listed colours chosen by the id
// of the object hit, or a colour from the hit's direction seen from the
// scene origin.

#include "render/material/submap.h"

enum COLORGEN_MODE : int32_t { COLORGEN_BY_OBJECT_ID = 0, COLORGEN_RGB_CUBE = 1 };

// Values of the "control" block (block 2); the "colors" block (block 3)
// holds "Color1" to "Color8" at 0 to 7.
enum COLORGEN_CONTROL_VALUE : int32_t { COLORGEN_MODE_VALUE = 0, COLORGEN_NUMBER = 1, COLORGEN_VARIANCE = 2 };
constexpr int32_t colorgen_color_count = 8;

class lvx_submap_colorgen_c : public lvx_submap_c {
public:
    lvx_submap_colorgen_c();

    int32_t block_count() const override { return 4; }
    int32_t type_id() const override { return SUBMAP_COLORGEN; }
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;

    // The colour for a hit on the object with the given id, or for no hit
    // (previews), from the blocks as they are.
    color3_t color_for(const ray_hit_t* hit, uint32_t object_id) const;
};
