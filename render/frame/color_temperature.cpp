/*
 * Turns a colour temperature and a density percent into three RGB weights. The temperature picks a
 * row of the filter table, the density mixes that row with white, and the weights are rescaled to
 * sum to 3 so the overall brightness is kept. apply_color_temperature multiplies a colour by these
 * weights.
 */
#include "render/frame/color_temperature.h"

#include <cstdint>

namespace {

// Filter colours from 1100 K in steps of 200 K; 6500 K is white.
constexpr uint8_t temperature_table[45][3] = {
    {252, 64, 19},   {255, 76, 1},    {255, 96, 1},    {255, 111, 1},   {255, 122, 0},   {255, 133, 12},
    {255, 145, 34},  {255, 156, 53},  {255, 167, 70},  {254, 174, 83},  {254, 181, 96},  {255, 188, 112},
    {255, 194, 123}, {255, 200, 136}, {255, 205, 148}, {254, 211, 157}, {254, 215, 167}, {255, 219, 178},
    {254, 224, 188}, {254, 227, 194}, {255, 230, 203}, {255, 233, 211}, {255, 238, 219}, {255, 239, 226},
    {255, 241, 233}, {255, 244, 241}, {255, 246, 248}, {255, 255, 255}, {253, 248, 255}, {248, 245, 255},
    {243, 242, 255}, {240, 239, 254}, {236, 237, 255}, {230, 235, 254}, {227, 232, 254}, {225, 229, 255},
    {221, 227, 254}, {218, 224, 254}, {215, 222, 253}, {212, 221, 253}, {210, 219, 255}, {206, 219, 253},
    {205, 217, 255}, {203, 215, 255}, {206, 218, 254},
};
constexpr int64_t table_last = 44;

}  // namespace

bool color_temperature_tint(int32_t kelvin, int32_t density, float tint[3]) {
    if (density == 0 || kelvin == color_temperature_neutral) {
        tint[0] = tint[1] = tint[2] = 1.0f;
        return false;
    }
    // 64 bits: kelvin comes from files unchecked.
    int64_t row = (int64_t(kelvin) - 1100) / 200;
    if (row <= 0) row = 0;
    if (row > table_last) row = table_last;
    const float h = float(density) / 100.0f;
    float sum = 0.0f;
    for (int c = 0; c < 3; ++c) {
        // At density 50, h = 0.5, so a table value of 255 gives a weight of 1.0 and 12 gives about
        // 0.52, before normalising.
        tint[c] = float(temperature_table[row][c]) * h / 255.0f + (1.0f - h);
        sum += tint[c];
    }
    const float n = 3.0f / sum;
    for (int c = 0; c < 3; ++c) tint[c] *= n;
    return true;
}

void apply_color_temperature(float color[3], int32_t kelvin, int32_t density) {
    float tint[3];
    if (!color_temperature_tint(kelvin, density, tint)) return;
    for (int c = 0; c < 3; ++c) color[c] *= tint[c];
}
