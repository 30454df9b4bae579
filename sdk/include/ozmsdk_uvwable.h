#pragma once
// One mesh of a model or surface as a UVW mapper sees it, made by
// ozmsdk_scene_c::create_uvwable_wrapper and given back with
// destroy_uvwable_wrapper: vertices and triangles, triangle centres,
// normals and neighbours, writing the first UVs, and a picture of the UV
// layout. The handle borrows the mesh (a copy shares it). Indices are not
// checked; callers keep within uvw_nv and uvw_nt.

#include "ozmsdk_entity.h"
#include "ozmsdk_wrapper.h"
#include "rt/math/vec.h"
#include "rt/world/uvw_graph.h"

class ozmsdk_img_c;

class OZMSDK_API ozmsdk_uvwable_c : public ozmsdk_wrapper_c {
public:
    explicit ozmsdk_uvwable_c(void* mesh);

    // Clears the UVs; then UNWELD (and any value but NONE and ADJACENCY)
    // gives every triangle corner a vertex of its own, ADJACENCY welds,
    // builds the triangle adjacency and unwelds. False when memory ran out.
    bool create_uvwmapper_structs(OZMSDK_UVW_GRAPH graph);
    void destroy_uvwmapper_structs();

    int uvw_nv();
    int uvw_nt();
    void uvw_v(int i, ozmsdk_v_t* out);
    void uvw_t(int t, ozmsdk_t_t* out);
    void uvw_set_uv(int i, ozmsdk_vec2_c* uv);
    // The mean of the triangle's corners.
    void uvw_tc(int t, ozmsdk_vec3_c* out);
    // The unit normal (b - a) x (c - b); false, with (0, 0, 1), for a
    // degenerate triangle.
    bool uvw_tN(int t, ozmsdk_vec3_c* out);
    // The triangle across the edge from corner k to corner k + 1 (mod 3),
    // -1 for none, and -1 until create_uvwmapper_structs built the adjacency.
    int uvw_ta(int t, int k);
    // The UV layout drawn into the image (RGB8) in the interface's colours:
    // a non-zero set the first UVs, zero the radiance-map UVs; fill fills
    // the triangles.
    void display_uvw(ozmsdk_img_c* image, int set, bool fill);
};
