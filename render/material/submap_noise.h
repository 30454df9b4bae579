#pragma once
// Fractal value noise mixing two colours, over the texture plane or, at a
// hit, through scene space.

#include "render/material/perlin.h"
#include "render/material/submap.h"

enum NOISE_TYPE : int32_t { NOISE_NORMAL = 0, NOISE_WATER_LEVEL = 1, NOISE_TURBULENCE = 2 };

// Values of the "noise" block (block 2) and the "color" block (block 3).
enum NOISE_VALUE : int32_t {
    NOISE_TYPE_VALUE = 0,
    NOISE_SCALE = 1,
    NOISE_OCTAVES = 2,
    NOISE_PERSISTENCE = 3,
    NOISE_STRENGTH = 4,
    NOISE_SEED = 5,
    NOISE_SPATIAL = 6,
    NOISE_SPATIAL_SCALE = 7,
};
enum NOISE_COLOR_VALUE : int32_t { NOISE_SWAP = 0, NOISE_COLOR1 = 1, NOISE_COLOR2 = 2 };

class lvx_submap_noise_c : public lvx_submap_c {
public:
    lvx_submap_noise_c();

    int32_t block_count() const override { return 4; }
    int32_t type_id() const override { return SUBMAP_NOISE; }
    // A change of Scale, Octaves, Persistence or Seed updates the generator.
    void notify(pblock_c* block, int32_t id) override;
    void copy_from(const lvx_submap_c& other) override;
    // Works with a generator made from the block's current values, local to
    // the call, so render workers share nothing they write.
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;

    void update_noise() { generator = current_noise(); }
    // The generator the "noise" block describes; octaves are kept in 2..8.
    perlin_c current_noise() const;

    perlin_c generator;
};
