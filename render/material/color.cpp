/*
 * Converts colours between the renderer's RGB, CIE XYZ and sRGB with fixed 3x3 matrices, and
 * applies or removes the swatch display gamma. The three public conversions all go through
 * transform, which copies its input first so that out and in may be the same object. Encode
 * scales, clamps and raises to 1 / 2.2; decode only raises to 2.2.
 */
#include "render/material/color.h"

#include <cmath>

namespace {

using matrix3_t = float[3][3];

// Renderer RGB to XYZ: every row sums to 1, so RGB white is the equal-energy point.
constexpr matrix3_t rgb_to_xyz_matrix = {
    {0.496859f, 0.339094f, 0.164047f},
    {0.256193f, 0.678188f, 0.065619f},
    {0.02329f, 0.113031f, 0.863979f},
};
// The round-trip test holds this matrix to being the inverse of rgb_to_xyz_matrix within 1e-5.
constexpr matrix3_t xyz_to_rgb_matrix = {
    {2.689989f, -1.276021f, -0.413845f},
    {-1.022095f, 1.978261f, 0.043821f},
    {0.061203f, -0.224411f, 1.162859f},
};
// The test maps D65 white (0.95047, 1, 1.08883) to about (1, 1, 1) through this matrix.
constexpr matrix3_t xyz_to_srgb_matrix = {
    {3.242979f, -1.538336f, -0.49892f},
    {-0.968998f, 1.875492f, 0.041545f},
    {0.055668f, -0.204117f, 1.057698f},
};

void transform(color3_t& out, const matrix3_t& m, const color3_t& in) {
    // Copy first: when out aliases in, row 1 would otherwise read the already overwritten
    // component 0.
    const color3_t c = in;
    for (int row = 0; row < 3; ++row) out[row] = m[row][0] * c[0] + m[row][1] * c[1] + m[row][2] * c[2];
}

}  // namespace

void rgb_to_xyz(color3_t& out, const color3_t& in) { transform(out, rgb_to_xyz_matrix, in); }
void xyz_to_rgb(color3_t& out, const color3_t& in) { transform(out, xyz_to_rgb_matrix, in); }
void xyz_to_srgb(color3_t& out, const color3_t& in) { transform(out, xyz_to_srgb_matrix, in); }

void encode_display_gamma(color3_t& color) {
    for (int i = 0; i < 3; ++i) {
        // Example: 53.4 / 106.8 = 0.5, which encodes to 0.5^(1/2.2), about 0.7297.
        const float c = color[i] / 106.8f;
        // Written so that not-a-number lands on 0: swatches turn this into bytes.
        const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
        color[i] = std::pow(clamped, 1.0f / 2.2f);
    }
}

void decode_display_gamma(color3_t& color) {
    // Nothing clamps here, so values above 1 grow: 2 becomes about 4.5948.
    for (int i = 0; i < 3; ++i) color[i] = std::pow(color[i], 2.2f);
}
