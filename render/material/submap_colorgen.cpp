/*
 * Builds the colour generator's blocks and computes a colour for each hit. evaluate finds the id
 * of the object hit and passes it to color_for, which either maps the hit position's direction
 * from the origin to an RGB colour or hashes the id to pick one of the listed colours. The same
 * hash then darkens the result when "Variance" is non-zero. A call without a hit always takes the
 * list with id 0.
 */
#include "render/material/submap_colorgen.h"

#include <algorithm>
#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/material/procedural.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"

lvx_submap_colorgen_c::lvx_submap_colorgen_c() {
    pnotifier_c* listener = this;
    // Mode defaults to object id; Number runs 1 to 8 and defaults to 2, so two colours alternate;
    // Variance runs 0 to 100 in steps of 5 and defaults to 0, which leaves colours untouched.
    blocks[SUBMAP_BLOCK_KIND].create(
        "control", "Color control", this,
        {PBLOCK_TAG_BEGIN,
         COLORGEN_MODE_VALUE, "Mode", "Generation mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "Randomize by Object ID", "RGB Cube",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         COLORGEN_NUMBER, "Number", "Number of colors used", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2, PBLOCK_TAG_RANGE, 1, 8, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         COLORGEN_VARIANCE, "Variance", "RGB variance", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Eight colours at ids 0 to 7 with alternating dark and light defaults, so neighbouring rows
    // differ.
    blocks[SUBMAP_BLOCK_KIND + 1].create(
        "colors", "Colors list", this,
        {PBLOCK_TAG_BEGIN,
         0, "Color1", "Color 1", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         1, "Color2", "Color 2", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         2, "Color3", "Color 3", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         3, "Color4", "Color 4", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         4, "Color5", "Color 5", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         5, "Color6", "Color 6", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         6, "Color7", "Color 7", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         7, "Color8", "Color 8", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

color3_t lvx_submap_colorgen_c::color_for(const ray_hit_t* hit, uint32_t object_id) const {
    const pblock_c& control = blocks[SUBMAP_BLOCK_KIND];
    const int32_t mode = control.get_int(COLORGEN_MODE_VALUE);
    uint32_t id = 0;
    color3_t out;
    bool from_list = true;
    // Cube mode needs a hit position; without a hit it falls through to the list with id 0.
    if (hit && mode == COLORGEN_RGB_CUBE) {
        const float p[3] = {float(hit->position[0]), float(hit->position[1]), float(hit->position[2])};
        // Each component of the unit direction maps from -1..1 to 0..1: position (-3, 0, 4) has
        // length 5 and gives (0.2, 0.5, 0.9).
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // The scene origin has no direction: it gets the cube's centre.
        for (int32_t i = 0; i < 3; ++i) out[i] = length > 0 ? std::clamp(p[i] / length * 0.5f + 0.5f, 0.0f, 1.0f) : 0.5f;
        from_list = false;
    } else if (hit && mode == COLORGEN_BY_OBJECT_ID) {
        id = object_id;
    }
    // XOR folds the four bytes of id with 0xA5 into 0 to 255: id 0 gives 165, id 1 gives 164, and
    // four equal bytes cancel back to 165. In cube mode id stays 0, so f is 165.
    const uint32_t f = (id ^ (id >> 8) ^ (id >> 16) ^ (id >> 24) ^ 0xA5u) & 0xFFu;
    if (from_list) {
        // "Number" picks a row: kept to the eight there are (below 2 is 1).
        const uint32_t n = uint32_t(control.limited_int(COLORGEN_NUMBER));
        // The row is f mod n: with n 8 and f 165 it is 5, Color6.
        out = submap_color(blocks[SUBMAP_BLOCK_KIND + 1], int32_t(f % n));
    }
    // The test is on the raw value, so a negative Variance gets in and is clamped to 0, which
    // still scales by f / 255.
    if (int32_t variance = control.get_int(COLORGEN_VARIANCE)) {
        variance = std::clamp(variance, 0, 100);
        // k = (f / 255) * (100 - variance) / 100: Variance 100 gives black, and 40 with f 165
        // gives about 0.388.
        const float k = float(f) * float(100 - variance) / 25500;
        for (int32_t i = 0; i < 3; ++i) out[i] *= k;
    }
    return out;
}

void lvx_submap_colorgen_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t* hit, const double[2],
                                     color3_t& out, bool) const {
    // The object hit is the triangle's owner (a shell or instance's object),
    // else the mesh's own object; its id is its index in the frame.
    uint32_t id = 0;
    if (hit) {
        // With neither an owner nor a mesh object, id stays 0, as in a preview.
        const lvx_object_c* object = hit->owner ? hit->owner : hit->mesh ? hit->mesh->object : nullptr;
        if (object) id = uint32_t(object->index);
    }
    out = color_for(hit, id);
}
