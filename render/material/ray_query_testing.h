/*
 * Tests first add triangles, either singly or as axis-aligned squares and boxes. intersect then
 * runs a Möller–Trumbore test on every stored triangle and keeps the nearest hit in range. Each
 * call bumps queries and records its upper bound in last_upper, so tests can check how a caller
 * queried the scene.
 */
#pragma once
// Test support: the scene's ray query answered by testing every triangle,
// with the kd-tree's minimum distance.

#include <atomic>
#include <cmath>
#include <vector>

#include "render/engine/ray_hit.h"
#include "render/material/dirt_occlusion.h"

class brute_force_query_c : public ray_query_c {
public:
    struct triangle_t {
        double a[3], b[3], c[3];
    };

    void add(const triangle_t& t) { triangles.push_back(t); }
    // The square x0..x1, y0..y1 at height z, as two triangles.
    void add_square_z(double x0, double x1, double y0, double y1, double z) {
        // Both triangles share the diagonal from (x0, y0) to (x1, y1), so together they cover the
        // square without a gap.
        add({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}});
        add({{x0, y0, z}, {x1, y1, z}, {x0, y1, z}});
    }
    void add_square_x(double x, double y0, double y1, double z0, double z1) {
        add({{x, y0, z0}, {x, y1, z0}, {x, y1, z1}});
        add({{x, y0, z0}, {x, y1, z1}, {x, y0, z1}});
    }
    void add_square_y(double y, double x0, double x1, double z0, double z1) {
        add({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}});
        add({{x0, y, z0}, {x1, y, z1}, {x0, y, z1}});
    }
    // The closed box from -h to h on every axis.
    void add_box(double h) {
        // intersect accepts either sign of det, so a face's vertex order does not affect whether
        // it is hit.
        add_square_z(-h, h, -h, h, -h);
        add_square_z(-h, h, -h, h, h);
        add_square_x(-h, -h, h, -h, h);
        add_square_x(h, -h, h, -h, h);
        add_square_y(-h, -h, h, -h, h);
        add_square_y(h, -h, h, -h, h);
    }

    void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t, double lower,
                   double upper, const lvx_object_c*) const override {
        // On a miss hit.hit stays 0, and distance and position are written only when a triangle is
        // hit.
        hit.hit = 0;
        ++queries;
        last_upper = upper;
        // A negative upper means there is no far limit.
        double nearest = upper >= 0 ? upper : INFINITY;
        // Distances below the larger of lower and 4.096e-5 are ignored, so a ray leaving a surface
        // does not hit that same surface again.
        const double near_limit = lower >= 0 && lower > 4.096e-5 ? lower : 4.096e-5;
        for (const triangle_t& t : triangles) {
            double e1[3], e2[3], s[3];
            for (int i = 0; i < 3; ++i) e1[i] = t.b[i] - t.a[i], e2[i] = t.c[i] - t.a[i], s[i] = origin[i] - t.a[i];
            const double p[3] = {direction[1] * e2[2] - direction[2] * e2[1], direction[2] * e2[0] - direction[0] * e2[2],
                                 direction[0] * e2[1] - direction[1] * e2[0]};
            const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            // A near-zero det means the ray runs parallel to the triangle's plane.
            if (std::fabs(det) < 1e-12) continue;
            const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
            if (u < 0 || u > 1) continue;
            const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const double v = (direction[0] * q[0] + direction[1] * q[1] + direction[2] * q[2]) / det;
            if (v < 0 || u + v > 1) continue;
            const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
            // Ties pass the test, so the later of two equally near triangles wins. A hit exactly
            // at upper also counts.
            if (distance < near_limit || distance > nearest) continue;
            nearest = distance;
            hit.hit = 1;
            hit.distance = distance;
            for (int i = 0; i < 3; ++i) hit.position[i] = origin[i] + distance * direction[i];
        }
    }

    std::vector<triangle_t> triangles;
    // What intersect was asked; atomic, as workers share one scene.
    mutable std::atomic<int> queries{0};
    // Under concurrent queries this holds whichever call wrote last.
    mutable std::atomic<double> last_upper{0};
};
