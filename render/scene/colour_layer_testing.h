#pragma once
// Test support: a basic layer that reflects one plain colour.

#include <cstdint>

#include "render/material/layer_basic.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"

// Adds to the material a basic layer whose reflectance is the colour
// (0x00BBGGRR, an rgbsl colour).
inline void add_colour_layer(material_c& material, uint32_t rgb) {
    material.add_layer(LAYER_BASIC);
    layer_c& layer = *material.layer(material.layer_count() - 1);
    auto* colour = static_cast<spectrum_value_t*>(layer.blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_COLOR0));
    colour->mode = SPECTRUM_MODE_RGBSL;
    colour->rgb = rgb;
    colour->update_spectrum();
}
