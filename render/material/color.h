#pragma once
// Colours of three floats, the fixed matrices between the colour spaces and
// the display gamma.

// The renderer's RGB (equal-energy white) or CIE XYZ, by context. Indexed
// 0..2 so loops over the components need no special cases.
struct color3_t {
    float v[3];

    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

// out may be the same object as in.
void rgb_to_xyz(color3_t& out, const color3_t& in);
void xyz_to_rgb(color3_t& out, const color3_t& in);
void xyz_to_srgb(color3_t& out, const color3_t& in);

// Swatch colour of an integrated spectrum, in place: each component / 106.8
// (about the Y of an all-ones spectrum), clamped to [0, 1] (not-a-number to
// 0), raised to 1 / 2.2.
void encode_display_gamma(color3_t& color);
// Display colour to linear, in place: each component raised to 2.2, unclamped.
void decode_display_gamma(color3_t& color);
