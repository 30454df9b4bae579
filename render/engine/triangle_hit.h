#pragma once
// The hit record of a mesh triangle, made from the mesh's face and vertex
// records once a query knows which triangle it met and where.

#include <cstdint>

#include "render/engine/ray_hit.h"

class lvx_mesh_c;

// value0 + (value1 - value0) b1 + (value2 - value0) b2, per component.
inline void interpolate_corners(double* out, const double* v0, const double* v1, const double* v2, int32_t n,
                                double b1, double b2) {
    for (int32_t i = 0; i < n; ++i) out[i] = v0[i] + (v1[i] - v0[i]) * b1 + (v2[i] - v0[i]) * b2;
}

// Fills every field of hit for face of mesh met at barycentric (b1, b2),
// distance along direction: interpolated position, tangents, texture
// coordinates and shading normal, the unit geometric normal, both facing
// the ray.
void fill_triangle_hit(ray_hit_t& hit, const lvx_mesh_c& mesh, int32_t face, double b1, double b2, double distance,
                       const double direction[3]);
