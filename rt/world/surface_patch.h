#pragma once
// One rational B-spline patch of a surface entity with its trim curves, and
// its tessellation into the triangles of its mesh: the boundary (the trims,
// or the parameter rectangle's sides) is sampled by the bend of the surface
// curve it traces and the polygon so made is ear-clipped in the parameter
// plane; no vertex is placed inside the boundary.

#include <cstdint>
#include <memory>
#include <vector>

#include "rt/math/vec.h"
#include "rt/world/nurbs.h"

class ozm_entity_model_mesh_c;

// The cosine of 2.5 degrees: two halves of a boundary edge that bend by
// more are split.
constexpr float nurbs_cos_limit = 0.99904822f;

struct nurbs_sample_t {
    float t;             // curve parameter
    ozmsdk_vec3_c P;     // surface point
    ozmsdk_vec2_c uv;    // parameter-plane point in knot units
};

struct nurbs_edge_t {
    int32_t a, b;  // start and end sample
};

// A trim curve: n + 1 control points (x, y, w) in the patch's knot units.
class ozm_entity_surface_nurbs_trim_c : public cnet2_c {
public:
    // n + 1 zeroed points and, unless k is 0, k + 1 zeroed knots in place of
    // the old curve; false (and an empty curve) for a negative count.
    bool create(int32_t n, int32_t k);
    void cv(ozmsdk_vec2_c& out, int32_t i) const override { out = {points[i].x, points[i].y}; }
    float weight(int32_t i) const override { return points[i].z; }
    knots_c* knots() const { return eval ? eval->knots.get() : nullptr; }
    bool ready() const { return eval && eval->ready(); }
    // False (and zeros) for a curve that cannot be evaluated.
    bool evalp_01(ozmsdk_vec2_c& out, float t) { return eval ? eval->evalp_01(out, t) : (out.zero(), false); }

    std::vector<ozmsdk_vec3_c> points;

private:
    std::unique_ptr<isurf2_c> eval;
};

// A patch: (nu + 1) x (nv + 1) control vertices (x, y, z, w), vertex (i, j)
// at j (nu + 1) + i, the points not premultiplied by their weights.
class ozm_entity_surface_nurbs_c : public cnet3_c {
public:
    // Zeroed vertices, knot vectors of ku + 1 and kv + 1 zeroed knots (absent
    // for a count of 0) and ntrims empty trims in place of the old patch;
    // false (and an empty patch) for a negative count.
    bool create(int32_t nu, int32_t nv, int32_t ku, int32_t kv, int32_t ntrims, bool reversed);
    void cv(ozmsdk_vec3_c& out, int32_t i, int32_t j) const override;
    float weight(int32_t i, int32_t j) const override { return vertex(i, j).w; }
    ozmsdk_vec4_c& vertex(int32_t i, int32_t j) { return cvs[static_cast<size_t>(j * (nu + 1) + i)]; }
    const ozmsdk_vec4_c& vertex(int32_t i, int32_t j) const { return cvs[static_cast<size_t>(j * (nu + 1) + i)]; }
    knots_c* u_knots() const { return eval ? eval->u_knots.get() : nullptr; }
    knots_c* v_knots() const { return eval ? eval->v_knots.get() : nullptr; }
    int32_t trim_count() const { return static_cast<int32_t>(trims.size()); }
    bool is_reversed() const { return reversed; }
    // Created with both knot vectors and a degree of at least 0 each way.
    bool ready() const { return eval && eval->ready(); }

    // Evaluation at knot parameters (u, v) or unit parameters (s, t); false
    // (and zeros) for a patch that cannot be evaluated.
    bool evalp(ozmsdk_vec3_c& out, float u, float v) { return eval ? eval->evalp(out, u, v) : (out.zero(), false); }
    bool evalN(ozmsdk_vec3_c& out, float u, float v) { return eval ? eval->evalN(out, u, v) : (out.zero(), false); }
    bool evalp_01(ozmsdk_vec3_c& out, float s, float t) {
        return eval ? eval->evalp_01(out, s, t) : (out.zero(), false);
    }
    bool evalN_01(ozmsdk_vec3_c& out, float s, float t) {
        return eval ? eval->evalN_01(out, s, t) : (out.zero(), false);
    }
    bool evalt_01(ozmsdk_vec2_c& out, float s, float t) const {
        return eval ? eval->evalt_01(out, s, t) : (out.zero(), false);
    }

    // Fills the mesh with three unshared vertices per triangle; a reversed
    // patch negates the normals and the triangles' order. False, with the
    // mesh untouched, for a patch that cannot be evaluated; a boundary of
    // fewer than three loop entries gives an empty mesh.
    bool tessellate(ozm_entity_model_mesh_c& mesh, float cos_limit = nurbs_cos_limit);
    // The trims when there are any and all can be evaluated, else the
    // parameter rectangle's sides, as samples and edges in curve order.
    void sample_boundary(std::vector<nurbs_sample_t>& samples, std::vector<nurbs_edge_t>& edges, float cos_limit);
    // Splits the edge (a, b) of trim `trim` (-1 a rectangle side) at its
    // middle while depth < 7 and its two halves bend by more than the limit.
    void subdivide_edge(std::vector<nurbs_sample_t>& samples, std::vector<nurbs_edge_t>& edges, float cos_limit,
                        int32_t trim, int32_t a, int32_t b, int32_t depth);

    std::vector<std::unique_ptr<ozm_entity_surface_nurbs_trim_c>> trims;
    std::vector<ozmsdk_vec4_c> cvs;

private:
    nurbs_sample_t sample(float t, const ozmsdk_vec2_c& uv);
    // The split test: true (after appending the midpoint) when the edge bends.
    bool bends(std::vector<nurbs_sample_t>& samples, float cos_limit, int32_t trim, int32_t a, int32_t b,
               int32_t depth);

    int32_t nu = 0, nv = 0;
    bool reversed = false;
    std::unique_ptr<isurf3_c> eval;
};
