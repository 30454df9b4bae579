#pragma once
// Fractal value noise: smoothed lattice values blended linearly, summed
// over octaves of rising frequency and falling amplitude.

#include <cstdint>

// Noise of the integer lattice around (x, y) or (x, y, z), in [-1, 1].
float value_noise_2d(float x, float y, uint32_t seed);
float value_noise_3d(float x, float y, float z, uint32_t seed);

// The generator's settings. Render workers share one generator and never
// write it: an evaluation that needs fresh settings builds its own copy.
class perlin_c {
public:
    perlin_c();
    virtual ~perlin_c() = default;

    // The octave sums; octaves is taken as at least 1.
    float fractal_2d(float x, float y) const;
    float fractal_3d(float x, float y, float z) const;

    float lacunarity = 2.0f;  // frequency factor from one octave to the next
    float scale = 0.2f;       // texture-space frequency
    int32_t octaves = 4;
    float persistence = 0.5f;  // amplitude factor from one octave to the next
    uint32_t seed;             // already hashed
};
