#pragma once
// What the scene query and the heightfield query share: their tolerances,
// the ray-triangle test and the front-to-back walk over the tree's nodes.
// All inline: the scene query is the renderer's hottest loop.

#include <cstdint>

#include "render/engine/kdtree.h"

namespace kd_walk {

constexpr double tiny = 1e-10;
constexpr double far_plane = 1e10;  // split distance of a ray parallel to the plane
constexpr double barycentric_max = 1.0000000001;

inline double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void cross(double out[3], const double a[3], const double b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Where origin + t direction meets the triangle p0 + b1 e1 + b2 e2: false
// when it misses or runs along its plane. t is not range-checked.
inline bool hit_triangle(const double o[3], const double d[3], const double p0[3], const double e1[3],
                         const double e2[3], double& b1, double& b2, double& t) {
    double p[3];
    cross(p, d, e2);
    const double det = dot(e1, p);
    if (det > -tiny && det < tiny) return false;
    const double inv = 1.0 / det;
    const double s[3] = {o[0] - p0[0], o[1] - p0[1], o[2] - p0[2]};
    b1 = dot(s, p) * inv;
    if (b1 < -tiny || b1 > barycentric_max) return false;
    double q[3];
    cross(q, s, e1);
    b2 = dot(d, q) * inv;
    if (b2 < -tiny || b1 + b2 > barycentric_max) return false;
    t = dot(e2, q) * inv;
    return true;
}

// The node at index, which counts units of `unit` bytes from the array's
// start.
template <size_t unit>
inline const kd_node_t& node_at(const void* node_array, int32_t index) {
    return *reinterpret_cast<const kd_node_t*>(static_cast<const char*>(node_array) + intptr_t{index} * intptr_t{unit});
}

// Starts loading a node into the caches, both of its lines when it
// straddles two. An empty side (-1) names an address before the array,
// computed as a number, which a prefetch may name.
template <size_t unit>
inline void prefetch_node(const void* node_array, int32_t index) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(node_array) + uintptr_t(intptr_t{index} * intptr_t{unit});
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + sizeof(kd_node_t) - 1));
}

// Front to back from the root over [tmin, tmax] of the ray; node indices
// count units of `unit` bytes. split(axis, gap) is the ray's distance to a
// split plane gap ahead of its origin along axis; leaf(node, tmax) examines
// a leaf's items up to tmax and records hits in ray. The walk ends once ray
// holds a hit inside the part being walked; tmin and tmax are left at the
// last part. A stack too shallow for the tree drops far sides rather than
// overflow.
template <size_t unit = sizeof(kd_node_t), class Split, class Leaf>
[[gnu::always_inline]] inline void walk(const void* node_array, int32_t root, const kd_ray_t& ray, double& tmin, double& tmax,
                 Split&& split, Leaf&& leaf) {
    struct entry_t {
        double tmin;
        double tmax;
        int32_t node;
    };
    entry_t stack[kd_stack_size];
    int32_t top = 0;
    int32_t index = root;
    for (;;) {
        while (index >= 0) {
            const kd_node_t& node = node_at<unit>(node_array, index);
            const int32_t left = node.left, right = node.right;
            if (left < 0 && right < 0) break;
            // Both children start coming in while this node decides which
            // it takes: a guess the other way then finds it on its way.
            prefetch_node<unit>(node_array, left);
            prefetch_node<unit>(node_array, right);
            const int32_t axis = node.axis_or_count;
            const double gap = node.split - ray.origin[axis];
            const int32_t near = gap >= 0 ? left : right;
            const int32_t far = gap >= 0 ? right : left;
            const double t = split(axis, gap);
            if (t > tmax || t < 0) {
                index = near;
            } else if (t < tmin) {
                index = far;
            } else {
                if (top < kd_stack_size) stack[top++] = {t, tmax, far};
                tmax = t;
                index = near;
            }
        }
        if (index >= 0) leaf(node_at<unit>(node_array, index), tmax);
        if (ray.found && tmax > ray.distance) return;
        if (!top) return;
        --top;
        tmin = stack[top].tmin;
        tmax = stack[top].tmax;
        index = stack[top].node;
    }
}

}  // namespace kd_walk
