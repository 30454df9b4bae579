#pragma once
// Two colours blended along u, linearly, by a sigmoid or as a step, with
// the middle of the blend at a chosen point of the tile.

#include "render/material/submap.h"

enum GRADIENT_TYPE : int32_t { GRADIENT_LINEAR = 0, GRADIENT_SIGMOID = 1, GRADIENT_CLAMP = 2 };

// Values of the "control" block (block 2) and the "colors" block (block 3).
enum GRADIENT_CONTROL_VALUE : int32_t { GRADIENT_TYPE_VALUE = 0, GRADIENT_EXPONENT = 1, GRADIENT_MIDPOINT = 2 };
enum GRADIENT_COLORS_VALUE : int32_t { GRADIENT_SWAP = 0, GRADIENT_COLOR1 = 1, GRADIENT_COLOR2 = 2 };

class lvx_submap_gradient_c : public lvx_submap_c {
public:
    lvx_submap_gradient_c();

    int32_t block_count() const override { return 4; }
    int32_t type_id() const override { return SUBMAP_GRADIENT; }
    int32_t get_format() const override;
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;
};

// The sigmoid of the gradient: 2^(e-1) t^e below t = 0.5, mirrored above.
float gradient_sigmoid(float t, float exponent);
