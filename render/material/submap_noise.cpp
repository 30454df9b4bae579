/*
 * Builds the noise submap's "noise" and "color" blocks, listening to every value. It keeps the
 * member generator in step with the block through update_noise, which runs at construction, on
 * notify for Scale, Octaves, Persistence or Seed, and after copy_from. Evaluate ignores that
 * member and builds its own perlin_c from the block on every call. It sums fractal noise either
 * over uv, centred on the tile, or at the hit's scene position when Spatial is on. It then shapes
 * the sum by Type and Strength into a weight that mixes the two colours.
 */
#include "render/material/submap_noise.h"

#include <algorithm>
#include <cmath>

#include "foundation/hash.h"
#include "render/engine/ray_hit.h"
#include "render/material/procedural.h"
#include "render/material/scene_units.h"
#include "render/scene/custom_spectrum.h"

lvx_submap_noise_c::lvx_submap_noise_c() {
    pnotifier_c* listener = this;
    blocks[SUBMAP_BLOCK_KIND].create(
        "noise", "Noise parameters", this,
        {PBLOCK_TAG_BEGIN,
         NOISE_TYPE_VALUE, "Type", "Noise type", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Normal", "Water level", "Turbulence",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_SCALE, "Scale", "Noise scale", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -50, 50, PBLOCK_TAG_STEP, 5,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_OCTAVES, "Octaves", "Noise octaves", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 4, PBLOCK_TAG_RANGE, 2, 8, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_PERSISTENCE, "Persistence", "Noise persistence", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -50, 50, PBLOCK_TAG_STEP, 5,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_STRENGTH, "Strength", "Noise strength", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_SEED, "Seed", "Noise seed", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 12345, PBLOCK_TAG_RANGE, 0, 1000000, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "3D Noise",
         NOISE_SPATIAL, "Spatial", "Spatial noise", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_SPATIAL_SCALE, "Spatial scale", "Spatial noise scale", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.001, 10000.0, PBLOCK_TAG_STEP, 0.1,
             PBLOCK_TAG_UNITS, "cm^3 / tile", PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    blocks[SUBMAP_BLOCK_KIND + 1].create(
        "color", "Color mixing", this,
        {PBLOCK_TAG_BEGIN,
         NOISE_SWAP, "Swap", "Swap", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_COLOR1, "Color1", "Color 1", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         NOISE_COLOR2, "Color2", "Color 2", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // This runs after the blocks exist, so the generator starts at the defaults: the seed hashed
    // from 12345, scale 16, persistence 0.5 and 4 octaves.
    update_noise();
}

perlin_c lvx_submap_noise_c::current_noise() const {
    const pblock_c& params = blocks[SUBMAP_BLOCK_KIND];
    perlin_c noise;
    // The generator gets the hash of the block's seed, not the seed itself. A negative value from
    // a file is first cast to uint32_t.
    noise.seed = hash_uint32(static_cast<uint32_t>(params.get_int(NOISE_SEED)));
    // Scale -50..50 maps to about 1.71..30.29 lattice units per tile. 0 gives 16 and 35 gives 26.
    noise.scale = float(params.get_int(NOISE_SCALE)) / 3.5f + 16;
    // Persistence -50..50 maps to 0.25..0.75, with 0 giving 0.5.
    noise.persistence = float(params.get_int(NOISE_PERSISTENCE)) / 200 + 0.5f;
    // The octave count is a loop bound: a file may hold any number.
    noise.octaves = params.limited_int(NOISE_OCTAVES);
    return noise;
}

void lvx_submap_noise_c::notify(pblock_c* block, int32_t id) {
    // Only these four values feed the generator. Type, Strength, Spatial and the colours are read
    // by evaluate directly.
    if (block == &blocks[SUBMAP_BLOCK_KIND] &&
        (id == NOISE_SCALE || id == NOISE_OCTAVES || id == NOISE_PERSISTENCE || id == NOISE_SEED))
        update_noise();
    // The base class is notified for every id, after any generator update.
    lvx_submap_c::notify(block, id);
}

void lvx_submap_noise_c::copy_from(const lvx_submap_c& other) {
    lvx_submap_c::copy_from(other);
    // The generator is rebuilt from the values just copied into the blocks.
    update_noise();
}

void lvx_submap_noise_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t* hit, const double uv[2],
                                  color3_t& out, bool) const {
    const pblock_c& params = blocks[SUBMAP_BLOCK_KIND];
    // Because the generator is built here, a value written to the block without notify still takes
    // effect.
    const perlin_c noise = current_noise();
    float total;
    // Spatial needs a hit. Without one, the texture plane is used even when Spatial is on.
    if (hit && params.get_int(NOISE_SPATIAL)) {
        // Spatial scale is in centimetres; a divisor, so kept in its range.
        const float unit = params.limited_float(NOISE_SPATIAL_SCALE) * float(units_per_cm);
        // K is the lattice units per scene unit. A span of Spatial scale centimetres therefore
        // covers noise.scale lattice units, as one tile does in the plane.
        const double k = double(noise.scale) / unit;
        total = noise.fractal_3d(float(hit->position[0] * k), float(hit->position[1] * k), float(hit->position[2] * k));
    } else {
        // Subtracting 0.5 makes the tile's centre (0.5, 0.5) the lattice origin, and one tile
        // spans noise.scale lattice units. Uv is not wrapped, so noise continues past the tile.
        total = noise.fractal_2d(float((uv[0] - 0.5) * noise.scale), float((uv[1] - 0.5) * noise.scale));
    }
    // The factor (Strength + 100) / 100 runs 0..2 across Strength -100..100. So -100 flattens the
    // level to 0, 0 leaves it alone, and 100 doubles it.
    const float level = std::clamp(total, -1.0f, 1.0f) * (float(params.get_int(NOISE_STRENGTH)) + 100) * 0.01f;
    float t;
    switch (params.get_int(NOISE_TYPE_VALUE)) {
    // Water level keeps only the positive part of the level.
    case NOISE_WATER_LEVEL: t = std::max(0.0f, level); break;
    // Turbulence folds the negative part of the level upwards.
    case NOISE_TURBULENCE: t = std::fabs(level); break;
    // Normal maps -1..1 onto 0..1. The max is only needed when Strength has pushed the level below
    // -1, for example -2 gives -0.5 and then 0.
    default: t = std::max(0.0f, 0.5f * level + 0.5f); break;
    }
    // A doubled level can exceed 1, for example 1.6, so t is capped here.
    t = std::min(1.0f, t);
    const pblock_c& colors = blocks[SUBMAP_BLOCK_KIND + 1];
    const bool swap = colors.get_int(NOISE_SWAP) != 0;
    out = mix_colors(submap_color(colors, swap ? NOISE_COLOR2 : NOISE_COLOR1),
                     submap_color(colors, swap ? NOISE_COLOR1 : NOISE_COLOR2), t);
}
