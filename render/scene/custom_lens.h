#pragma once
// Camera lens rows: the value is an lvx_lens_c; the creation argument is
// ignored.

#include <cstdint>

#include "render/scene/custom_object.h"
#include "render/scene/lens.h"

class custom_lens_c : public custom_object_c<lvx_lens_c> {
public:
    int32_t editor_height(void*) const override { return 141; }
};

extern const custom_lens_c custom_lens;
