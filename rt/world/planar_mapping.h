#pragma once
// Planar UVW mapping as the UVW mapper plug-ins do it: the mapping scale in
// scene units, the projection axes of an alignment, and the projection of
// a point onto them.

#include <cstdint>

#include "rt/math/vec.h"

// Scene units per mapping unit: scale_cm centimetres when use_scale is on,
// else one metre (40.96).
float planar_mapping_scale(bool use_scale, float scale_cm);
// Alignment 1 projects along x (u = y, v = z), 2 along y (u = x, v = z),
// 3 along z (u = x, v = y). False, leaving u and v alone, for any other
// alignment, which takes a camera's strafe and lift axes instead.
bool planar_axes(int32_t alignment, ozmsdk_vec3_c& u, ozmsdk_vec3_c& v);
// ((p - origin) . u, (p - origin) . v) / scale.
ozmsdk_vec2_c planar_project(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& origin, const ozmsdk_vec3_c& u,
                             const ozmsdk_vec3_c& v, float scale);
