#pragma once
// The triangle meshes of a model: their drawable base (a shader index and
// the graphics layer's buffers) and the mesh itself with its preparation
// for drawing (weld, charts, tangents, box) and its file record.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "rt/math/box3.h"
#include "rt/math/ray3.h"
#include "rt/world/hit.h"
#include "rt/world/rad_chart.h"
#include "rt/world/uvwable.h"

class hal_c;
class ozm_entity_model_c;
class vfile_c;

// Widening of the mesh boxes and the half size of the weld's query box.
constexpr float mesh_box_margin = 0.004096f;

class ozm_shadeable_c : public ozm_uvwable_c {
public:
    virtual int32_t draw_nv() const = 0;
    virtual int32_t draw_ni() const = 0;
    virtual int32_t radmap_tex() const = 0;  // the graphics layer's texture of the radiance map
    virtual int32_t radmap_size() const = 0;

    // Binds the buffers as stream 0 and index buffer, applies the pending
    // state and draws the indexed triangle list; nothing without buffers.
    void draw(hal_c& hal) const;

    int32_t shader = -1;  // in the scene's shader list; -1 none
    int32_t vertex_buffer = -1, index_buffer = -1;
};

class ozm_entity_model_mesh_c : public ozm_shadeable_c {
public:
    explicit ozm_entity_model_mesh_c(ozm_entity_model_c* owner) : model(owner) {}

    int32_t uvw_nv() const override { return static_cast<int32_t>(verts.size()); }
    int32_t uvw_nt() const override { return static_cast<int32_t>(tris.size()); }
    const mdl_v_t& uvw_v(int32_t i) const override { return verts[i]; }
    const mdl_tri_t& uvw_t(int32_t i) const override { return tris[i]; }
    void uvw_set_uv(int32_t i, const ozmsdk_vec2_c& uv) override { verts[i].uv = uv; }
    void uvw_clear_uv() override;
    void weld() override { weld(false, false); }
    void unweld() override;
    int32_t draw_nv() const override { return uvw_nv(); }
    int32_t draw_ni() const override { return 3 * uvw_nt(); }
    int32_t radmap_tex() const override { return model_radmap_tex; }
    int32_t radmap_size() const override;

    // nv zeroed vertices and nt zeroed triangles in place of the old ones.
    void create(int32_t nv, int32_t nt);
    // Merges vertices of equal position, UV and normal (each within 1e-6)
    // through an octree over the vertices' box (bbox need not be current); with split_charts every chart of
    // consistent UV winding gets vertices of its own, with optimize the
    // triangles and vertices are ordered for the vertex cache. 3 nt.
    int32_t weld(bool split_charts, bool optimize);
    // Area-weighted tangents and bitangents from the UV gradients, unit length.
    void compute_tangents();
    // The positions' box widened by mesh_box_margin on every side; without
    // vertices, bbox widened.
    ozmsdk_box3_c vertex_box() const;
    // bbox := vertex_box().
    void update_bbox();
    float area() const;
    // Flood fills over the triangle adjacency, seeds in triangle order;
    // with same_winding a chart keeps to the seed's UV winding.
    void find_uv_charts(std::vector<rad_component_t>& charts, bool same_winding);
    // Vertex i through the model's local-to-world matrices.
    void vertex_to_world(int32_t i, mdl_v_t& out) const;
    // The ray in the model's local space; keeps the record when it already
    // holds a nearer (or equally near) hit.
    void hit_test(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray, int32_t mesh_index) const;
    // The vertex and index buffers (and the model's radiance-map texture);
    // false at the first buffer that cannot be made.
    bool build(hal_c& hal, int32_t radmap_texture);

    bool write_bin(std::FILE* file) const;

    ozm_entity_model_c* model;
    int32_t model_radmap_tex = -1;
    std::vector<mdl_v_t> verts;
    std::vector<mdl_tri_t> tris;
    ozmsdk_box3_c bbox{ozmsdk_vec3_c(0), ozmsdk_vec3_c(0)};
    float efficacy = 100;  // vertices per 100 triangle corners after the last weld
};

// Bytes of a mesh record: nv, nt, a reserved int, the vertices, the triangles.
constexpr int64_t mesh_record_bytes(int64_t nv, int64_t nt) { return 12 + 64 * nv + 12 * nt; }
