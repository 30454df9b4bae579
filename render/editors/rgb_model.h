#pragma once
// The RGB picker's colour model, all in 8-bit integers with truncating
// arithmetic: 256 hues around a ramp of fully saturated colours, and a
// saturation and value of 0..255. Both directions truncate, so a colour
// taken to HSV and back need not come back the same.

#include <cstdint>

struct rgb_t {
    int32_t r, g, b;
    bool operator==(const rgb_t&) const = default;
};

struct hsv_t {
    int32_t h, s, v;
    bool operator==(const hsv_t&) const = default;
};

// The ramp colour of a hue before its largest channel is raised to 255.
rgb_t hue_ramp_raw(int32_t hue);
// The ramp colour with its largest channel 255: 0 red, 85 green, 170
// almost blue (0, 1, 255).
rgb_t hue_ramp(int32_t hue);
// Clamped into 0..255: white at s = 0 to the ramp colour at s = 255,
// scaled by v / 255.
rgb_t hsv_to_rgb(hsv_t hsv);
// Clamped into 0..255; the first hue whose ramp is closest to the
// colour's normalised form (a grey gets 0).
hsv_t rgb_to_hsv(rgb_t rgb);
// The hue of the direction (dx, dy), dy growing upwards: 0 to the right,
// growing counter-clockwise. Single precision, as the wheel draws it.
int32_t hue_of_direction(float dx, float dy);

// The palette: 2 columns of 14 colours.
constexpr int32_t RGB_PALETTE_COLUMNS = 2, RGB_PALETTE_ROWS = 14;
extern const rgb_t rgb_palette[RGB_PALETTE_COLUMNS][RGB_PALETTE_ROWS];
// The palette cell under a point of the palette window; false outside
// the cells (the gaps belong to the cell before them).
bool rgb_palette_cell(int32_t x, int32_t y, int32_t& column, int32_t& row);
