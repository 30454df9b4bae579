#pragma once
// The direction map of anisotropic layers: the angle about the tile's
// centre, or about the nearest of a scale pattern of circles, as the
// fraction of a turn.

#include "render/material/submap.h"

enum ROTATION_TYPE : int32_t { ROTATION_CURL = 0, ROTATION_SHEET_METAL = 1 };

// Values of the "image" block (block 2).
enum ROTATION_IMAGE_VALUE : int32_t { ROTATION_TYPE_VALUE = 0 };

class lvx_submap_rotation_c : public lvx_submap_c {
public:
    lvx_submap_rotation_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return SUBMAP_ROTATION; }
    int32_t get_format() const override;
    // A type outside the list gives 0.
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;
};

// The angle of (x, y) counter-clockwise from the x axis, in (-pi/2, 3 pi/2].
float rotation_angle(float x, float y);
