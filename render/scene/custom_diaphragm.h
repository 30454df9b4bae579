#pragma once
// Diaphragm rows: the value is an lvx_diaphragm_c; the creation argument is
// ignored.

#include <cstdint>

#include "render/scene/custom_object.h"
#include "render/scene/diaphragm.h"

class custom_diaphragm_c : public custom_object_c<lvx_diaphragm_c> {
public:
    int32_t editor_height(void*) const override { return 58; }
};

extern const custom_diaphragm_c custom_diaphragm;
