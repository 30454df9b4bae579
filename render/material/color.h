#pragma once
// Colours of three floats and the fixed matrices between the colour spaces.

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
