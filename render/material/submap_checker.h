#pragma once
// Checker, stripe or grid pattern of two colours over each texture tile.

#include "render/material/submap.h"

enum CHECKER_TYPE : int32_t { CHECKER_PATTERN = 0, CHECKER_STRIPES = 1, CHECKER_GRID = 2 };

// Values of the "control" block (block 2) and the "colors" block (block 3).
enum CHECKER_CONTROL_VALUE : int32_t { CHECKER_TYPE_VALUE = 0, CHECKER_WIDTH = 1 };
enum CHECKER_COLORS_VALUE : int32_t { CHECKER_SWAP = 0, CHECKER_COLOR1 = 1, CHECKER_COLOR2 = 2 };

class lvx_submap_checker_c : public lvx_submap_c {
public:
    lvx_submap_checker_c();

    int32_t block_count() const override { return 4; }
    int32_t type_id() const override { return SUBMAP_CHECKER; }
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;
};
