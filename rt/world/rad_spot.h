#pragma once
// A radiance-map fragment: the part of a mesh triangle that falls into one
// texel of an N x N map, with its area and, once computed, its radiance.

#include <cstdint>

class ozm_entity_model_mesh_c;

struct rad_spot_c {
    const ozm_entity_model_mesh_c* mesh;
    int32_t triangle;
    int32_t texel;   // x + N y
    float weight;    // area in texels, a whole texel 1
    float s, t;      // mean barycentric coordinates of the fragment
    float color[3];  // radiance
};
