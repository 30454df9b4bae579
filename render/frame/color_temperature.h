#pragma once
// The colour-temperature tint of the tonemapping and the light-layer mix:
// a colour filter of a blackbody-like tint, mixed with white by a density,
// normalised so the three weights sum to 3.

#include <cstdint>

// The neutral temperature: its tint is white.
constexpr int32_t color_temperature_neutral = 6500;

// The three normalised weights of kelvin at density percent; false, with
// (1, 1, 1), when they change nothing (density 0 or kelvin 6500). Kelvin
// outside the table uses its nearest end.
bool color_temperature_tint(int32_t kelvin, int32_t density, float tint[3]);

// Multiplies the colour by the tint of kelvin at density percent.
void apply_color_temperature(float color[3], int32_t kelvin, int32_t density);
