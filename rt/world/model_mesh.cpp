/*
 * Implements the model mesh's own work on its vertex and triangle vectors: sizing, unwelding,
 * tangents, boxes, area, UV charts, world transforms, ray hits, buffer upload and file output.
 * build uploads verts and tris unchanged as the vertex and index buffers, and draw binds those
 * buffers, so any reindexing must happen before build. The mesh reaches its owning model for the
 * radiance-map size and the local-to-world matrices.
 */
#include "rt/world/model_mesh.h"

#include <algorithm>
#include <cmath>

#include "foundation/intersect.h"
#include "rt/hal/hal.h"
#include "rt/world/entity_model.h"

void ozm_shadeable_c::draw(hal_c& hal) const {
    // -1 is what build leaves for a mesh without vertices or triangles.
    if (vertex_buffer < 0 || index_buffer < 0) return;  // an empty mesh has nothing to draw
    hal.pending_vertex_buffer[0] = vertex_buffer;
    hal.pending_offset[0] = 0;
    hal.pending_index_buffer = index_buffer;
    hal.apply();
    // draw_ni is 3 nt; for example, 2 triangles draw 6 indices over draw_nv vertices.
    hal.draw_indexed(OZMSDK_PRIM_TRIANGLE_LIST, 0, draw_ni(), 0, draw_nv());
}

int32_t ozm_entity_model_mesh_c::radmap_size() const { return model->radmap_size(); }

void ozm_entity_model_mesh_c::uvw_clear_uv() {
    for (mdl_v_t& v : verts) v.uv = v.uv2 = ozmsdk_vec2_c(0);
}

void ozm_entity_model_mesh_c::create(int32_t nv, int32_t nt) {
    // A negative count gives an empty vector.
    verts.assign(static_cast<size_t>(std::max(nv, 0)), mdl_v_t{});
    tris.assign(static_cast<size_t>(std::max(nt, 0)), mdl_tri_t{});
}

// Gives every triangle corner its own vertex, numbered in corner order. For example, a quad of 4
// vertices and 2 triangles becomes 6 vertices indexed 0 to 5. efficacy is 100 because there is one
// vertex per corner.
void ozm_entity_model_mesh_c::unweld() {
    std::vector<mdl_v_t> corners;
    corners.reserve(3 * tris.size());
    for (mdl_tri_t& tri : tris) {
        for (int32_t& v : tri.v) {
            corners.push_back(verts[v]);
            v = static_cast<int32_t>(corners.size()) - 1;
        }
    }
    verts = std::move(corners);
    efficacy = 100;
}

// Each triangle's tangent and bitangent come from its position edges and UV deltas. They are
// weighted, summed at its three vertices and divided by their length.
void ozm_entity_model_mesh_c::compute_tangents() {
    std::vector<ozmsdk_vec3_c> ts(verts.size(), ozmsdk_vec3_c(0)), bs(verts.size(), ozmsdk_vec3_c(0));
    for (const mdl_tri_t& tri : tris) {
        const mdl_v_t &a = verts[tri.v[0]], &b = verts[tri.v[1]], &c = verts[tri.v[2]];
        const ozmsdk_vec3_c e1 = b.p - a.p, e2 = c.p - a.p;
        const ozmsdk_vec2_c d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // The cross product's length is twice the triangle's area, so larger triangles weigh more.
        const float w = (e1 ^ e2).length();
        const ozmsdk_vec3_c t = (e1 * d2.y - e2 * d1.y) * w, bt = (e2 * d1.x - e1 * d2.x) * w;
        for (int32_t v : tri.v) ts[v] += t, bs[v] += bt;
    }
    for (size_t i = 0; i < verts.size(); ++i) {
        verts[i].t = ts[i] / ts[i].length();
        verts[i].b = bs[i] / bs[i].length();
    }
}

// Starts from bbox, so without vertices the result is bbox widened again. Otherwise the box spans
// the positions; for example, a single vertex at the origin gives ±0.004096.
ozmsdk_box3_c ozm_entity_model_mesh_c::vertex_box() const {
    ozmsdk_box3_c box = bbox;
    if (!verts.empty()) {
        box.minimum = box.maximum = verts[0].p;
        for (const mdl_v_t& v : verts) {
            for (int32_t k = 0; k < 3; ++k) {
                box.minimum[k] = std::min(box.minimum[k], v.p[k]);
                box.maximum[k] = std::max(box.maximum[k], v.p[k]);
            }
        }
    }
    box.minimum -= ozmsdk_vec3_c(mesh_box_margin);
    box.maximum += ozmsdk_vec3_c(mesh_box_margin);
    return box;
}

void ozm_entity_model_mesh_c::update_bbox() { bbox = vertex_box(); }

float ozm_entity_model_mesh_c::area() const {
    float sum = 0;
    for (const mdl_tri_t& tri : tris)
        sum += ((verts[tri.v[1]].p - verts[tri.v[0]].p) ^ (verts[tri.v[2]].p - verts[tri.v[1]].p)).length() / 2;
    return sum;
}

namespace {

// This is the 2D cross product of the UV edges; its sign gives the triangle's UV winding.
float uv_turn(const mdl_v_t& a, const mdl_v_t& b, const mdl_v_t& c) { return (b.uv - a.uv) ^ (c.uv - b.uv); }

}  // namespace

// Charts are appended, not cleared. Each triangle lands in exactly one chart. An explicit stack
// may hold a triangle more than once, so visited is checked when a triangle is popped.
void ozm_entity_model_mesh_c::find_uv_charts(std::vector<rad_component_t>& charts, bool same_winding) {
    const int32_t nt = uvw_nt();
    const std::unique_ptr<int32_t[]> adjacent = triangle_adjacency();
    // A turn of exactly 0 counts as not positive, so it groups with the negative winding.
    const auto winding = [&](int32_t t) {
        return uv_turn(verts[tris[t].v[0]], verts[tris[t].v[1]], verts[tris[t].v[2]]) > 0;
    };
    std::vector<bool> visited(static_cast<size_t>(nt), false);
    std::vector<int32_t> stack;
    for (int32_t seed = 0; seed < nt; ++seed) {
        if (visited[seed]) continue;
        const bool s = winding(seed);
        rad_component_t& chart = charts.emplace_back();
        chart.mesh = this;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int32_t t = stack.back();
            stack.pop_back();
            if (visited[t]) continue;
            visited[t] = true;
            chart.triangles.push_back(t);
            for (int32_t k = 0; k < 3; ++k) {
                // adjacent holds three entries per triangle, one per edge; a negative entry means
                // no neighbour across that edge.
                const int32_t u = adjacent[3 * t + k];
                if (u >= 0 && !visited[u] && (!same_winding || winding(u) == s)) stack.push_back(u);
            }
        }
    }
}

// The position goes through ilcs, while the normal, tangent and bitangent go through ilcs0. Both
// UV sets are copied unchanged.
void ozm_entity_model_mesh_c::vertex_to_world(int32_t i, mdl_v_t& out) const {
    const mdl_v_t& v = verts[i];
    const ozm_trackable_c& frame = *model;
    out = v;
    out.p = frame.ilcs * v.p;
    out.n = frame.ilcs0 * v.n;
    out.t = frame.ilcs0 * v.t;
    out.b = frame.ilcs0 * v.b;
}

// Tests every triangle and keeps the nearest hit at t >= 0. The attributes are interpolated with u
// and v as the weights of b and c, then made unit. kind and index are left as they were.
void ozm_entity_model_mesh_c::hit_test(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray, int32_t mesh_index) const {
    for (int32_t k = 0; k < uvw_nt(); ++k) {
        const mdl_v_t &a = verts[tris[k].v[0]], &b = verts[tris[k].v[1]], &c = verts[tris[k].v[2]];
        float t, u, v;
        if (!ray_triangle_hit(ray.origin.buf(), ray.direction.buf(), a.p.buf(), b.p.buf(), c.p.buf(), t, u, v))
            continue;
        // A hit at exactly the recorded distance keeps the earlier record.
        if (t < 0 || (hit.hit && t >= hit.dist)) continue;
        const auto lerp = [&](const ozmsdk_vec3_c mdl_v_t::*field) {
            return (a.*field + (b.*field - a.*field) * u + (c.*field - a.*field) * v).unit();
        };
        hit.hit = true;
        hit.dist = t;
        // The point lies in the ray's space, which is the model's local space.
        hit.point = ray.origin + ray.direction * t;
        hit.tangent = lerp(&mdl_v_t::t);
        hit.bitangent = lerp(&mdl_v_t::b);
        hit.normal = lerp(&mdl_v_t::n);
        hit.mesh = mesh_index;
        hit.tri = k;
        hit.u = u;
        hit.v = v;
    }
}

bool ozm_entity_model_mesh_c::build(hal_c& hal, int32_t radmap_texture) {
    model_radmap_tex = radmap_texture;
    // The devices refuse buffers of no bytes; a mesh without vertices or
    // triangles (a surface tessellated to too few samples, an import whose
    // faces were all invalid) is built as nothing to draw, and its model
    // keeps its other meshes.
    if (draw_nv() == 0 || draw_ni() == 0) {
        vertex_buffer = index_buffer = -1;
        return true;
    }
    // The vertex count times 64 bytes gives the buffer size; the vertices are uploaded as they lie
    // in memory.
    vertex_buffer = hal.add_vertex_buffer(draw_nv() * static_cast<int32_t>(sizeof(mdl_v_t)), HAL_BUFFER_STATIC,
                                          verts.data());
    // If the vertex buffer fails, index_buffer is left as it was.
    if (vertex_buffer < 0) return false;
    // Each index is 4 bytes, and tris is read as 3 nt consecutive indices.
    index_buffer = hal.add_index_buffer(draw_ni(), 4, HAL_BUFFER_STATIC, tris.data());
    return index_buffer >= 0;
}

bool ozm_entity_model_mesh_c::write_bin(std::FILE* file) const {
    // The header is followed by the raw arrays, as mesh_record_bytes counts them; for example, 4
    // vertices and 2 triangles take 12 + 256 + 24 = 292 bytes.
    const int32_t head[3] = {uvw_nv(), uvw_nt(), 0};
    // A short write fails the record, and && skips the writes after it.
    return std::fwrite(head, sizeof(head), 1, file) == 1 &&
           std::fwrite(verts.data(), sizeof(mdl_v_t), verts.size(), file) == verts.size() &&
           std::fwrite(tris.data(), sizeof(mdl_tri_t), tris.size(), file) == tris.size();
}
