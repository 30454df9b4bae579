#pragma once
// Refractive-index rows: the value is an lvx_nd_c; the creation argument is
// ignored.

#include <cstdint>

#include "render/scene/custom_object.h"
#include "render/scene/nd.h"

class custom_nd_c : public custom_object_c<lvx_nd_c> {
public:
    int32_t editor_height(void*) const override { return 49; }
};

extern const custom_nd_c custom_nd;
