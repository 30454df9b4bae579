#pragma once
// A weight-only layer: the "blending" block and no scattering of its own,
// so it never has a BRDF.

#include <cstdint>

#include "render/material/brdf.h"
#include "render/material/layer.h"

class layer_group_c : public layer_c {
public:
    int32_t block_count() const override { return 1; }
    int32_t type_id() const override { return LAYER_GROUP; }
    std::unique_ptr<brdf_c> create_brdf() override { return nullptr; }
    int32_t map_count() const override { return 0; }
    lvx_map_c* get_map(int32_t) const override { return nullptr; }
};
