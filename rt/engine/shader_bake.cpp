/*
 * Sizes a baked bitmap as the power-of-two square covering its larger side and turns flat colour
 * components into clamped bytes.
 */
#include "rt/engine/shader_bake.h"

int32_t baked_texture_side(int32_t width, int32_t height) {
    const int32_t larger = width > height ? width : height;
    int32_t side = 1;
    while (side < larger) side *= 2;
    return side;
}

uint8_t baked_colour_byte(float component) {
    const float v = component / 106.8f * 255.0f;
    if (v > 254.0f) return 255;
    if (v < 1.0f) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}
