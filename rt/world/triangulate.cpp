/*
 * Ear-clips a polygon held as a circular doubly linked list of nodes over the input indices, one
 * triangle per clip, until three nodes remain and form the last triangle. The links are set so
 * that following next walks the polygon counter-clockwise; in clockwise mode the input order is
 * reversed in the links. Each node caches whether its corner turns left, and a clip relinks its
 * two neighbours and refreshes only their flags. A polygon with holes is first bridged into one
 * index list and then clipped the same way.
 */
#include "rt/world/triangulate.h"

#include <algorithm>
#include <bit>

namespace {

constexpr float convex_epsilon = 1e-6f;

struct node_t {
    int32_t index;
    float x, y;
    int32_t prev, next;
    bool convex;
};

// Twice the signed area of a, b, c: positive when the path turns left at b, e.g. (0,0), (1,0),
// (1,1) gives 1.
float cross(const node_t& a, const node_t& b, const node_t& c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// The classic single-precision estimate of 1 / sqrt(x) with one Newton step.
float fast_inverse_sqrt(float x) {
    float y = std::bit_cast<float>(0x5F3759DF - (std::bit_cast<int32_t>(x) >> 1));
    return y * (1.5f - 0.5f * x * y * y);
}

struct edge_normal_t {
    float x, y;
};

edge_normal_t edge_normal(const node_t& a, const node_t& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float s = fast_inverse_sqrt(dx * dx + dy * dy);
    return {dy * s, -dx * s};
}

// Minus the cosine of the triangle's largest angle: lower is better.
float ear_quality(const node_t& a, const node_t& b, const node_t& c) {
    const edge_normal_t n0 = edge_normal(a, b), n1 = edge_normal(b, c), n2 = edge_normal(c, a);
    // Consecutive outward normals meet at the exterior angle, so each dot is minus the cosine of
    // an interior angle, and the largest belongs to the largest angle: a right angle gives 0, an
    // equilateral triangle -0.5.
    return std::max({n0.x * n1.x + n0.y * n1.y, n1.x * n2.x + n1.y * n2.y, n2.x * n0.x + n2.y * n0.y});
}

class ear_clipper_c {
public:
    ear_clipper_c(int32_t count, const float* points, const int32_t* indices, size_t stride, bool clockwise)
        : nodes(static_cast<size_t>(count)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(points);
        for (int32_t i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const float*>(bytes + static_cast<size_t>(indices[i]) * stride);
            const int32_t before = (i + count - 1) % count, after = (i + 1) % count;
            nodes[i] = {indices[i], p[0], p[1], clockwise ? after : before, clockwise ? before : after, false};
        }
        for (int32_t i = 0; i < count; ++i) update_convex(i);
    }

    bool run(bool best_ear, std::vector<mdl_tri_t>& triangles) {
        bool forced = false;
        int32_t c = 0;
        // Each pass clips one node; the scan starts after c, the node that followed the last clip,
        // and ends on c itself.
        for (size_t left = nodes.size(); left > 3; --left) {
            int32_t chosen = -1;
            float best = 0;
            int32_t g = c;
            do {
                g = nodes[g].next;
                if (!nodes[g].convex) continue;
                if (!best_ear) {
                    if (!empty(g)) continue;
                    chosen = g;
                    break;
                }
                const float k = quality(g);
                // Only a strict improvement wins, so ties keep the earlier ear, and the costly
                // emptiness test runs only for ears that would win.
                if (chosen >= 0 && !(k < best)) continue;
                if (empty(g)) chosen = g, best = k;
            } while (g != c);
            // With no empty convex ear, c is clipped anyway, which can give a clockwise triangle.
            if (chosen < 0) {
                chosen = c;
                forced = true;
            }
            c = clip(chosen, triangles);
        }
        // Three nodes remain around c; with n inputs this makes n - 2 triangles in all.
        triangles.push_back({{nodes[nodes[c].prev].index, nodes[c].index, nodes[nodes[c].next].index}});
        return forced;
    }

private:
    void update_convex(int32_t i) {
        node_t& n = nodes[i];
        n.convex = cross(nodes[n.prev], n, nodes[n.next]) > convex_epsilon;
    }

    float quality(int32_t g) const { return ear_quality(nodes[nodes[g].prev], nodes[g], nodes[nodes[g].next]); }

    // No other node lies in the ear's triangle or on its edges; nodes that
    // share a corner's point (the bridges' repeated vertices) do not count.
    bool empty(int32_t g) const {
        const node_t &a = nodes[nodes[g].prev], &b = nodes[g], &c = nodes[nodes[g].next];
        for (int32_t o = nodes[nodes[g].next].next; o != nodes[g].prev; o = nodes[o].next) {
            const node_t& p = nodes[o];
            if (p.index == a.index || p.index == b.index || p.index == c.index) continue;
            if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) return false;
        }
        return true;
    }

    int32_t clip(int32_t f, std::vector<mdl_tri_t>& triangles) {
        const int32_t p = nodes[f].prev, n = nodes[f].next;
        triangles.push_back({{nodes[p].index, nodes[f].index, nodes[n].index}});
        // f stays in the vector but is unlinked; only p and n change their corners, so only their
        // flags are refreshed.
        nodes[p].next = n;
        nodes[n].prev = p;
        update_convex(p);
        update_convex(n);
        return n;
    }

    std::vector<node_t> nodes;
};

}  // namespace

bool triangulate_polygon(int32_t count, const float* points, const int32_t* indices, size_t stride,
                         bool clockwise, bool best_ear, std::vector<mdl_tri_t>& triangles) {
    if (count < 3) return false;
    ear_clipper_c clipper(count, points, indices, stride, clockwise);
    return clipper.run(best_ear, triangles);
}

bool triangulate_with_holes(int32_t count, int32_t hole_count, const float* points, const int32_t* indices,
                            size_t stride, bool clockwise, bool best_ear, std::vector<mdl_tri_t>& triangles) {
    if (hole_count <= 0) return triangulate_polygon(count, points, indices, stride, clockwise, best_ear, triangles);
    std::vector<int32_t> bridged;
    bridged.reserve(static_cast<size_t>(count) + static_cast<size_t>(hole_count));
    int32_t i = 0;
    while (i < count && indices[i] != -1) bridged.push_back(indices[i++]);
    if (bridged.empty()) return false;
    const int32_t o = bridged.front();
    while (i < count) {
        ++i;  // the separator
        const int32_t first = i;
        // An empty hole (two -1 in a row or a trailing -1) is skipped; holes are found by the
        // separators, and hole_count only chooses this path and sizes the reserve.
        if (first >= count || indices[first] == -1) continue;
        // Bridge out from the outer loop's first vertex o to the hole and, after the hole, back to
        // its first vertex; the list then goes on to the next bridge from o or wraps round to o.
        // E.g. outer 0..3 and hole 4..7 give 0,1,2,3,0,4,5,6,7,4.
        bridged.push_back(o);
        while (i < count && indices[i] != -1) bridged.push_back(indices[i++]);
        bridged.push_back(indices[first]);
    }
    return triangulate_polygon(static_cast<int32_t>(bridged.size()), points, bridged.data(), stride, clockwise,
                               best_ear, triangles);
}
