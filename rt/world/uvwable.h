#pragma once
// The mesh interface that UVW mappers and the radiance-map chart builder
// see: vertex and triangle access, UV writing, weld and unweld, plus the
// per-edge triangle adjacency and a picture of the UV layout.

#include <cstdint>
#include <memory>

#include "foundation/image/img.h"
#include "rt/scene/trackable.h"
#include "rt/world/mesh_vertex.h"
#include "rt/world/uvw_graph.h"

// The colours of the UV picture that follow the UI theme: the caller passes
// theme colours 11 (background), 12 (wire) and 7 (minor grid, drawn at half
// its channels).
struct uvw_colors_t {
    rgb8_t background, wire, grid;
};

class ozm_uvwable_c : public ozm_trackable_c {
public:
    ozm_uvwable_c() : ozm_trackable_c(0) {}
    ozm_uvwable_c(const ozm_uvwable_c&) = delete;
    ozm_uvwable_c& operator=(const ozm_uvwable_c&) = delete;

    virtual int32_t uvw_nv() const = 0;
    virtual int32_t uvw_nt() const = 0;
    virtual const mdl_v_t& uvw_v(int32_t i) const = 0;
    virtual const mdl_tri_t& uvw_t(int32_t i) const = 0;
    virtual void uvw_set_uv(int32_t i, const ozmsdk_vec2_c& uv) = 0;
    virtual void uvw_clear_uv() = 0;
    virtual void weld() = 0;
    virtual void unweld() = 0;

    // Clears the UVs; then NONE stops, ADJACENCY welds, keeps the adjacency
    // and unwelds, and UNWELD or any other value unwelds. A second
    // ADJACENCY call replaces the adjacency it finds.
    void create_uvwmapper_structs(int32_t graph);
    void destroy_uvwmapper_structs() { adjacency.reset(); }
    // Entry 3 t + k: the triangle sharing the edge from corner k to corner
    // (k + 1) mod 3 of triangle t; -1 for none or for an edge of more than
    // two triangles. Corners index the vertices, so equal vertices must be
    // welded for their edges to meet.
    std::unique_ptr<int32_t[]> triangle_adjacency() const;
    // The UV layout drawn into an RGB8 image: a non-zero uv_set the first
    // UVs scaled to fit, zero the radiance-map UVs of the unit square,
    // centred; filled triangles when asked (plain, or by the angle stretch
    // of the radiance-map UVs), then the wire.
    void display_uvw(img_c& image, int32_t uv_set, bool fill, const uvw_colors_t& colors) const;

    std::unique_ptr<int32_t[]> adjacency;  // absent until built
};

// The placement of the UV picture: x = W / 2 + int(u scale), y = H / 2 -
// int(v scale) - 1, with u and v less 0.5 in the zero mode.
struct uvw_view_t {
    int32_t width, height;
    bool zero_mode;
    float scale;
    void place(const ozmsdk_vec2_c& uv, int32_t& x, int32_t& y) const;
};
uvw_view_t uvw_view(const ozm_uvwable_c& mesh, int32_t width, int32_t height, int32_t uv_set);
