/*
 * Builds the emitter layer's colour and emission blocks, and turns the emission rows into one
 * power figure that create_brdf hands, with the units row, to a new brdf_emitter_c. The colour row
 * and its map are captured into the color field by read_rows, and get_color evaluates that capture
 * at each hit. The constructor ends with read_rows, so colours answer before the first update.
 * Power is taken from the rows only when create_brdf runs.
 */
#include "render/material/layer_emitter.h"

#include <algorithm>

#include "render/material/brdf_emitter.h"
#include "render/material/map.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_spectrum.h"

layer_emitter_c::layer_emitter_c() {
    // Neither colour value gets a listener, so edits here notify nobody, which the emitter tests
    // check.
    blocks[EMITTER_BLOCK_COLOR].create(
        "color", "Color", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Color",
         EMITTER_COLOR, "Color", "Color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
         EMITTER_MAP, "Map", "Color map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // Defaults: units 1 (Watt), multiplier 0 (x1), intensity 100 within 0.1..1e6, and efficacy 100
    // within 0..683.
    blocks[EMITTER_BLOCK_EMISSION].create(
        "emission", "Power", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Units",
         EMISSION_UNITS, "Units", "Intensity units", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "Watt / m^2", "Watt", PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         EMISSION_MULTIPLIER, "Multiplier", "Intensity multiplier", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "x1", "x10", "x100", "x1000", PBLOCK_TAG_DEFAULT, 0,
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         EMISSION_INTENSITY, "Intensity", "Light intensity", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.1, 1000000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "units", PBLOCK_TAG_END,
         EMISSION_EFFICACY, "Efficacy", "Light efficacy", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 683.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Without this the colour capture would stay empty until the first update.
    read_rows();
}

double layer_emitter_c::power() const {
    static constexpr double scale[4] = {1, 10, 100, 1000};
    const pblock_c& emission = blocks[EMITTER_BLOCK_EMISSION];
    // Clamped so that multipliers from a file stay inside the table: 7 reads x1000 and -2 reads
    // x1. Defaults give 100 x 1 x 100 x 0.004 = 40.
    const int32_t m = std::clamp(emission.get_int(EMISSION_MULTIPLIER), 0, 3);
    return double(emission.get_float(EMISSION_INTENSITY)) * scale[m] * double(emission.get_float(EMISSION_EFFICACY)) *
           0.004;
}

std::unique_ptr<brdf_c> layer_emitter_c::create_brdf() {
    // Power and units are fixed at creation, so later row edits need another update.
    return std::make_unique<brdf_emitter_c>(this, power(), blocks[EMITTER_BLOCK_EMISSION].get_int(EMISSION_UNITS));
}

void layer_emitter_c::get_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                spectrum_t& out) const {
    color_at(color, thread, tree, hit, out);
}

void layer_emitter_c::read_rows() {
    // The base rows are read first, then this layer's colour.
    layer_c::read_rows();
    color = read_color(EMITTER_BLOCK_COLOR, EMITTER_COLOR, EMITTER_MAP);
}

// The index is ignored, because the colour map is the only map.
lvx_map_c* layer_emitter_c::get_map(int32_t) const { return map_row(EMITTER_BLOCK_COLOR, EMITTER_MAP); }
