#pragma once
// What a ray found: filled by the kd-tree, handed to materials, layers,
// BRDFs and maps. Media entries keep whole copies, so it stays a plain
// record.

#include <cstdint>

class lvx_mesh_c;
class lvx_object_c;

struct ray_hit_t {
    uint8_t hit = 0;  // 1 when a hit is recorded; every query clears it first
    const lvx_mesh_c* mesh = nullptr;
    // The instance box the hit was found through, or null.
    const lvx_mesh_c* instance_mesh = nullptr;
    // The object or shell owning the triangle, when it is not the mesh's own
    // object.
    const lvx_object_c* owner = nullptr;
    int32_t face = 0;  // in the mesh's face array, or its shell's
    double position[3] = {};   // scene units
    double tangent_u[3] = {};  // along u
    double tangent_v[3] = {};  // along v
    double normal[3] = {};     // shading normal, unit length, facing the ray
    double uv[2] = {};
    double distance = 0;  // in multiples of the ray's direction
    uint8_t back_face = 0;  // the triangle's own normal points along the ray
    double geometric_normal[3] = {};  // unit, facing the ray
};
