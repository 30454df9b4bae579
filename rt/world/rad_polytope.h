#pragma once
// Cutting a mesh triangle into radiance-map fragments: the pieces of it
// that fall into each texel of the N x N map, found through its second UVs.

#include <cstdint>
#include <vector>

#include "rt/world/rad_spot.h"

// A convex piece of one triangle, its vertices as barycentric (s, t): the
// point corner0 + s (corner1 - corner0) + t (corner2 - corner0).
struct rad_polytope_c {
    int32_t count = 0;  // at most 8
    float st[8][2] = {};
    rad_spot_c spot{};

    // The whole triangle of the spot's mesh and triangle, cut along the
    // texel grid. A texel block wholly inside the triangle gives one
    // fragment per texel without clipping; a degenerate map gives nothing.
    void clip_to_texels(std::vector<rad_spot_c>& fragments, int32_t n) const;
};
