#include "app/viewport/viewport_color.h"

#include "render/material/color.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"

void viewport_color(const material_c* material, float out[3], int32_t layer_index) {
    out[0] = out[1] = out[2] = 1;
    const layer_c* layer = material ? material->layer(layer_index) : nullptr;
    if (!layer) return;
    const int32_t type = layer->type_id();
    if (type != LAYER_BASIC && type != LAYER_EMITTER) return;
    // The first value of the second block: a basic layer's reflectance at
    // 0 degrees, an emitter's colour.
    const auto* colour = static_cast<const spectrum_value_t*>(layer->blocks[1].custom_data(0));
    if (!colour) return;
    color3_t rgb;
    spectrum_to_rgb(colour->spectrum, rgb);
    encode_display_gamma(rgb);
    for (int i = 0; i < 3; ++i) out[i] = rgb[i];
}
