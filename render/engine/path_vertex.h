#pragma once
// The vertices of the bidirectional kernel's subpaths and the codes of the
// lights that end them. The worker keeps its eye and light vertices; the
// first eye vertex is the camera ray's first scattering hit, which the
// auxiliary channel writers read.

#include <cstdint>

#include "render/engine/ray_hit.h"
#include "render/material/spectrum.h"

class brdf_c;

// A subpath and the light that ends it. The subpath operations return the
// code in the low 8 bits and, for emitters and the sun, the light layer from
// bit 8 up.
enum PATH_KIND : int32_t {
    PATH_KIND_NONE = ' ',
    PATH_KIND_EYE = 'E',
    PATH_KIND_EMITTER = 'L',
    PATH_KIND_SUN = 'U',
    PATH_KIND_BACKGROUND = 'B',
    PATH_KIND_UNWEIGHTED = 'N',
};

inline int32_t path_kind_code(int32_t kind) { return kind & 0xff; }
inline int32_t path_kind_layer(int32_t kind) { return kind >> 8; }
inline int32_t make_path_kind(PATH_KIND code, int32_t layer) { return code | (layer << 8); }

struct path_vertex_t {
    double incoming[3] = {};  // unit direction of the ray that reached the vertex
    spectrum_t throughput{};  // arriving, without the vertex's own scattering
    double light_factor = 0;  // on a sun or environment start vertex only
    double density = 1.0;     // layer-weight sum / 100 times the BRDF's density factor
    double layer_weight = 1.0;  // the layer-weight sum / 100 alone
    int32_t scatter = 100;    // BRDF_SAMPLE code: -1 transmitted, 0 specular, 1..99 rough, 100 diffuse
    const brdf_c* brdf = nullptr;  // of the layer picked at the hit; not owned
    ray_hit_t hit;
};

// Vertices with a specular or transmitted scattering take no part in
// connections.
inline bool path_vertex_connectable(const path_vertex_t& vertex) { return vertex.scatter >= 1; }
