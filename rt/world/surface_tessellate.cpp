/*
 * Turns a ready patch into triangles. sample_boundary samples every trim, or else the rectangle's
 * sides, and subdivide_edge halves an edge whenever bends finds its halves turning past the limit.
 * Each split appends the midpoint sample. tessellate cuts the resulting edge chain into loops at
 * gaps, ear-clips the loops in (u, v), and writes three unshared vertices per triangle.
 */
#include <cmath>

#include "rt/world/model_mesh.h"
#include "rt/world/surface_patch.h"
#include "rt/world/triangulate.h"

namespace {

// Boundary edges split at most this deep: 128 edges per trim or side.
constexpr int32_t max_split_depth = 7;
// Shorter halves never count as bent.
constexpr float min_half_length = 1e-6f;
// Squared (u, v) distance within which an edge continues the loop of the
// edge before it.
constexpr float loop_gap2 = 1e-6f;
// Working vectors reserve this many records.
constexpr size_t boundary_reserve = 4096;

}  // namespace

nurbs_sample_t ozm_entity_surface_nurbs_c::sample(float t, const ozmsdk_vec2_c& uv) {
    nurbs_sample_t s{t, ozmsdk_vec3_c(0), uv};
    evalp(s.P, uv.x, uv.y);
    return s;
}

bool ozm_entity_surface_nurbs_c::bends(std::vector<nurbs_sample_t>& samples, float cos_limit, int32_t trim,
                                       int32_t a, int32_t b, int32_t depth) {
    // This is checked before any evaluation, so a trim or side is split at most 7 levels deep,
    // giving at most 2^7 = 128 edges.
    if (depth >= max_split_depth) return false;
    const float t = (samples[a].t + samples[b].t) / 2;
    ozmsdk_vec2_c uv;
    // Rectangle corners all carry t = 0, so their midpoint is taken in (u, v); a trim is evaluated
    // at its parameter midpoint.
    if (trim < 0)
        uv = (samples[a].uv + samples[b].uv) / 2;
    else
        trims[trim]->evalp_01(uv, t);
    const nurbs_sample_t m = sample(t, uv);
    const ozmsdk_vec3_c d1 = m.P - samples[a].P, d2 = samples[b].P - m.P;
    const float l1 = d1.length(), l2 = d2.length();
    // There is no split when d1 . d2 > cos_limit l1 l2. For the 2.5-degree limit, a 2-degree turn
    // has cos 0.99939 > 0.99905 and is kept. Halves under 1e-6 also stop, so coinciding samples
    // end the recursion.
    if (l1 < min_half_length || l2 < min_half_length || d1 * d2 > cos_limit * l1 * l2) return false;
    samples.push_back(m);
    return true;
}

void ozm_entity_surface_nurbs_c::subdivide_edge(std::vector<nurbs_sample_t>& samples, std::vector<nurbs_edge_t>& edges,
                                                float cos_limit, int32_t trim, int32_t a, int32_t b, int32_t depth) {
    if (!bends(samples, cos_limit, trim, a, b, depth)) {
        edges.push_back({a, b});
        return;
    }
    // bends appended the midpoint last, so its index must be read now, before the recursion
    // appends more.
    const int32_t m = static_cast<int32_t>(samples.size()) - 1;
    // Doing the first half before the second keeps edges in curve order, each starting where the
    // one before ended.
    subdivide_edge(samples, edges, cos_limit, trim, a, m, depth + 1);
    subdivide_edge(samples, edges, cos_limit, trim, m, b, depth + 1);
}

void ozm_entity_surface_nurbs_c::sample_boundary(std::vector<nurbs_sample_t>& samples,
                                                 std::vector<nurbs_edge_t>& edges, float cos_limit) {
    bool use_trims = !trims.empty();
    // A single trim that is not ready sends the whole patch to the rectangle.
    for (const auto& trim : trims) use_trims = use_trims && trim->ready();
    if (use_trims) {
        for (int32_t i = 0; i < trim_count(); ++i) {
            const int32_t first = static_cast<int32_t>(samples.size());
            // When a trim ends where it starts, its two end samples coincide and d2 = -d1 at the
            // first test. A closed loop is therefore split unless its halves are under 1e-6.
            for (float t : {0.0f, 1.0f}) {
                ozmsdk_vec2_c uv;
                trims[i]->evalp_01(uv, t);
                samples.push_back(sample(t, uv));
            }
            if (!bends(samples, cos_limit, i, first, first + 1, 0)) {
                edges.push_back({first, first + 1});
                continue;
            }
            const int32_t m = static_cast<int32_t>(samples.size()) - 1;
            subdivide_edge(samples, edges, cos_limit, i, first, m, 1);
            subdivide_edge(samples, edges, cos_limit, i, m, first + 1, 1);
        }
        return;
    }
    const int32_t first = static_cast<int32_t>(samples.size());
    // The unit corners run up the u = 0 side first, which is clockwise in (u, v). evalt_01 maps
    // them into knot units.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners) {
        ozmsdk_vec2_c uv;
        evalt_01(uv, c[0], c[1]);
        samples.push_back(sample(0, uv));
    }
    for (int32_t side = 0; side < 4; ++side)
        subdivide_edge(samples, edges, cos_limit, -1, first + side, first + (side + 1) % 4, 0);
}

bool ozm_entity_surface_nurbs_c::tessellate(ozm_entity_model_mesh_c& mesh, float cos_limit) {
    if (!ready()) return false;
    std::vector<nurbs_sample_t> samples;
    std::vector<nurbs_edge_t> edges;
    samples.reserve(boundary_reserve);
    edges.reserve(boundary_reserve);
    sample_boundary(samples, edges, cos_limit);

    std::vector<int32_t> loops;
    loops.reserve(edges.size() * 2);
    int32_t holes = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
        // A new loop starts where an edge begins more than 1e-3, the root of loop_gap2, from the
        // previous edge's end. The -1 entry marks it and counts a hole, so the first loop is the
        // outer one. Only edge starts are pushed.
        if (e > 0 && (samples[edges[e].a].uv - samples[edges[e - 1].b].uv).length2() > loop_gap2) {
            loops.push_back(-1);
            ++holes;
        }
        loops.push_back(edges[e].a);
    }
    std::vector<mdl_tri_t> triangles;
    const int32_t count = static_cast<int32_t>(loops.size());
    if (count + holes >= 3) {
        triangulate_with_holes(count, holes, &samples[0].uv.x, loops.data(), sizeof(nurbs_sample_t), false, true,
                               triangles);
    }

    const int32_t nt = static_cast<int32_t>(triangles.size());
    // This runs even with no triangles, so a boundary that is too short empties the mesh.
    mesh.create(3 * nt, nt);
    for (int32_t k = 0; k < nt; ++k) {
        for (int32_t m = 0; m < 3; ++m) {
            const nurbs_sample_t& s = samples[triangles[k].v[m]];
            mdl_v_t& v = mesh.verts[3 * k + m];
            v.p = s.P;
            evalN(v.n, s.uv.x, s.uv.y);
            if (reversed) v.n.neg();
            v.n.basis(v.t, v.b);
            v.uv = s.uv;
        }
        // For a reversed patch the last two indices are swapped, flipping the winding while each
        // vertex keeps the same slot as in the plain mesh.
        mesh.tris[k] = reversed ? mdl_tri_t{{3 * k, 3 * k + 2, 3 * k + 1}} : mdl_tri_t{{3 * k, 3 * k + 1, 3 * k + 2}};
    }
    return true;
}
