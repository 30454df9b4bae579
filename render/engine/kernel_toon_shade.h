#pragma once
// The toon kernel's per-hit arithmetic: the outline probes, the cel-shading
// terms and the colour levels.

#include <cstdint>

#include "render/engine/ray_hit.h"
#include "render/material/color.h"

class ray_query_c;

// What empty space adds to the colour channel.
constexpr color3_t toon_miss_color{{0.5f, 0.5f, 0.5f}};

enum TOON_MATERIAL_MODE : int32_t {
    TOON_MATERIAL_DIFFUSE = 0,
    TOON_MATERIAL_PLASTIC = 1,
    TOON_MATERIAL_METALLIC = 2,
};

// Whether the primary hit lies within stroke_mm of a change of mesh, of depth
// by more than z_mm or of normal by more than n_degrees, seen from origin;
// right and up are the camera axes. Stops at the first probe that finds one;
// a probe that escapes is an edge.
bool toon_on_outline(const ray_query_c& query, const double origin[3], const ray_hit_t& primary,
                     const double right[3], const double up[3], double stroke_mm, double z_mm, double n_degrees);

struct toon_terms_t {
    float shade = 1.0f;
    float highlight = 0.0f;
};

// sun points towards the sun, direction is the camera ray's. With shading
// off the terms stay flat; a shadow test (when enabled) darkens blocked
// hits and those facing away from the sun to the ambient floor.
toon_terms_t toon_terms(const double sun[3], const double normal[3], const double direction[3], TOON_MATERIAL_MODE mode,
                        float shininess, bool shading, bool shadow_test, bool sun_blocked);

// diffuse x shade + specular x highlight, each component cut down to levels steps.
color3_t toon_levels(const color3_t& diffuse, const color3_t& specular, const toon_terms_t& terms, int32_t levels);
