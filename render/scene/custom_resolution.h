#pragma once
// Render resolution rows: the value is an lvx_resolution_c; the creation argument is
// ignored.

#include <cstdint>

#include "render/scene/custom_object.h"
#include "render/scene/resolution.h"

class custom_resolution_c : public custom_object_c<lvx_resolution_c> {
public:
    int32_t editor_height(void*) const override { return 84; }
};

extern const custom_resolution_c custom_resolution;
