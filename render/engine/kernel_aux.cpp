/*
 * Computes auxiliary channel values from a hit, each function on its own. Depth and normal come
 * from the hit record, occlusion and matte come from rays cast through a ray_query_c, and velocity
 * comes from carrying the hit point from one object placement to the next. Distances arrive in
 * scene units and settings in centimetres, converted with units_per_cm.
 */
#include "render/engine/kernel_aux.h"

#include <algorithm>
#include <cmath>

#include "render/engine/kdtree.h"
#include "render/engine/warp.h"
#include "render/material/scene_units.h"
#include "render/scene/object.h"

namespace {

double aux_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void aux_cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

float aux_depth(double distance, double near_cm, double far_cm) {
    // E.g. near 10 cm, far 110 cm and a hit 60 cm away give e = 50 / 100 = 0.5 and a depth of 0.5.
    // A hit nearer than near gives 1 and one past far gives 0; the range is never taken below 1
    // cm.
    const double e = (distance / units_per_cm - near_cm) / std::max(1.0, far_cm - near_cm);
    return static_cast<float>(1.0 - std::clamp(e, 0.0, 1.0));
}

void aux_normal(const ray_hit_t& hit, float out[3]) {
    float length = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(hit.normal[i]);
        length += out[i] * out[i];
    }
    length = std::sqrt(length);
    // A near-zero normal is left as copied rather than divided by almost nothing.
    if (length < 1e-10f) return;
    for (int i = 0; i < 3; ++i) out[i] /= length;
}

float aux_occlusion(const ray_query_c& query, const ray_hit_t* hit, double u, double v, double ao_far_cm) {
    if (!hit) return 1.0f;
    double direction[3];
    sample_cosine_direction(hit->normal, u, v, direction);
    ray_hit_t probe;
    // The probe's reach is ao_far in scene units; a miss within that reach counts as fully open.
    query.intersect(probe, hit->position, direction, -1, -1, ao_far_cm * units_per_cm, nullptr);
    if (!probe.hit) return 1.0f;
    // E.g. ao_far 50 cm and a hit 10 cm away give 0.2.
    return static_cast<float>(std::clamp(probe.distance / units_per_cm / std::max(1.0, ao_far_cm), 0.0, 1.0));
}

bool aux_matte(const ray_query_c& query, const ray_hit_t* hit, bool matte_object, const double (*positions)[3],
               int32_t count, float& value) {
    if (!hit || !matte_object) {
        value = 1.0f;
        return true;
    }
    int32_t lit = 0;
    for (int32_t k = 0; k < count; ++k) {
        double direction[3];
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
            direction[i] = positions[k][i] - hit->position[i];
            d2 += direction[i] * direction[i];
        }
        // A light at the hit itself counts, but not as lit.
        const double d = std::sqrt(d2);
        if (d <= 1e-10) continue;
        for (double& c : direction) c /= d;
        ray_hit_t shadow;
        // The direction is unit, so the maximum is a length: the shadow ray stops kd_min_distance
        // short of the light.
        query.intersect(shadow, hit->position, direction, -1, -1, d - kd_min_distance, nullptr);
        if (!shadow.hit) ++lit;
    }
    if (lit == 0) return false;
    // Two lights with one unblocked give 0.5; with no lights, lit stays 0 and the result is false.
    value = static_cast<float>(lit) / static_cast<float>(count);
    return true;
}

void aux_velocity(const double p[3], const lvx_object_c& now, const lvx_object_c& next, double v_far_cm,
                  const double right[3], const double up[3], const double forward[3], float out[3]) {
    double z[3], z_next[3], rel[3];
    aux_cross(now.X, now.Y, z);
    aux_cross(next.X, next.Y, z_next);
    for (int i = 0; i < 3; ++i) rel[i] = p[i] - now.O[i];
    // The hit point's coordinates along now's X, Y and their cross product, measured from its
    // origin O.
    const double l[3] = {aux_dot(rel, now.X), aux_dot(rel, now.Y), aux_dot(rel, z)};
    // A reach of 0 cm would fill the channel with infinities.
    const double reach = std::max(1.0, v_far_cm) * units_per_cm;
    double m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = (next.O[i] + l[0] * next.X[i] + l[1] * next.Y[i] + l[2] * z_next[i] - p[i]) / reach;
    // The displacement is then expressed along the camera's axes.
    out[0] = static_cast<float>(aux_dot(m, right));
    out[1] = static_cast<float>(aux_dot(m, up));
    out[2] = static_cast<float>(aux_dot(m, forward));
}
