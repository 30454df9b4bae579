/*
 * Planar UVW mapping helpers: the mapping scale, the fixed world axes of an alignment, and the
 * projection of a point onto two axes.
 */
#include "rt/world/planar_mapping.h"

#include "rt/world/entity.h"

float planar_mapping_scale(bool use_scale, float scale_cm) {
    return (use_scale ? scale_cm : 100.0f) * entity_units_per_cm;
}

bool planar_axes(int32_t alignment, ozmsdk_vec3_c& u, ozmsdk_vec3_c& v) {
    switch (alignment) {
    case 1: u = {0, 1, 0}, v = {0, 0, 1}; return true;
    case 2: u = {1, 0, 0}, v = {0, 0, 1}; return true;
    case 3: u = {1, 0, 0}, v = {0, 1, 0}; return true;
    default: return false;
    }
}

// Dot products with u and v divided by scale, so one mapping unit spans scale scene units.
ozmsdk_vec2_c planar_project(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& origin, const ozmsdk_vec3_c& u,
                             const ozmsdk_vec3_c& v, float scale) {
    const ozmsdk_vec3_c d = p - origin;
    return ozmsdk_vec2_c(d * u, d * v) / scale;
}
