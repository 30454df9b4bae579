#pragma once
// Encodings of single values and pixels: binary16 halves, Radiance RGBE and
// the shared-exponent word RGB9E5.

#include <cstdint>

uint16_t img_float_to_half(float value);
float img_half_to_float(uint16_t half);

// Bytes R, G, B, E into out. Channels below 0 and NaN count as 0, infinity
// as the largest float.
void img_float_to_rgbe(float r, float g, float b, uint8_t out[4]);
void img_rgbe_to_float(const uint8_t rgbe[4], float out[3]);

// R in bits 0-8, G 9-17, B 18-26, exponent 27-31; channels as for RGBE.
uint32_t img_float_to_rgb9e5(float r, float g, float b);
