// The bidirectional kernel's strategy weights: every way of making a path
// is valued as that strategy would estimate it, and a contribution keeps
// its strategy's share of the balance heuristic on the band means. The
// values are functions of the path's vertices alone, whichever subpaths
// sampled them, so the shares of the strategies able to make a path add up
// to 1; a strategy that would give the path nothing takes no share.

#include "render/engine/kernel_mcbdpt.h"

#include <cmath>

#include "render/engine/bdpt_geometry.h"
#include "render/engine/emitter_sampling.h"
#include "render/engine/environment_map.h"
#include "render/engine/kdtree.h"
#include "render/engine/path_vertex.h"
#include "render/engine/render_setup.h"
#include "render/engine/spectrum_math.h"
#include "render/engine/sun_light.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/layer.h"
#include "render/scene/camera.h"
#include "render/scene/scene.h"

namespace {

bool distant_kind(int32_t kind) { return kind == PATH_KIND_SUN || kind == PATH_KIND_BACKGROUND; }

// Cosines of a vertex's surfaces toward the film or the arriving light:
// either side on single-sheet layers, none behind the surface otherwise.
double facing(const path_vertex_t& v, double cosine) {
    return v.brdf && v.brdf->layer->is_single_sheet() ? std::fabs(cosine) : std::max(cosine, 0.0);
}

}  // namespace

double lvx_kernel_mcbdpt_c::weight_density(lvx_thread_c& worker, const path_vertex_t& v,
                                           const path_vertex_t& from) const {
    double in[3];
    bdpt_direction(in, from.hit.position, v.hit.position);
    return v.layer_weight * v.brdf->choice_density(worker, *scene->kdtree, v.hit, in);
}

bool lvx_kernel_mcbdpt_c::transition_term(lvx_thread_c& worker, spectrum_t& out, const path_vertex_t& prev,
                                          const path_vertex_t& mid, const path_vertex_t& next, int32_t kind) const {
    if (!path_vertex_connectable(mid)) return false;
    double d[3], in[3];
    const double distance2 = bdpt_direction(d, mid.hit.position, next.hit.position);
    if (distance2 <= 1e-10) {
        out = spectrum_t{};
        return true;
    }
    bdpt_direction(in, prev.hit.position, mid.hit.position);
    bdpt_eval(worker, *scene->kdtree, mid.hit, true, *mid.brdf, in, d, out);
    const double density = weight_density(worker, mid, prev);
    const double g = distant_kind(kind) ? density / bdpt_two_pi
                                   : density * std::fabs(vec3_dot(d, next.hit.normal)) / (distance2 * bdpt_two_pi);
    spectrum_scale(out, g);
    return true;
}

bool lvx_kernel_mcbdpt_c::connection_term(lvx_thread_c& worker, spectrum_t& out, const path_vertex_t& a_prev,
                                          const path_vertex_t& a, const path_vertex_t& b,
                                          const path_vertex_t& b_next, int32_t kind, double factor) const {
    if (!path_vertex_connectable(a) || !path_vertex_connectable(b)) return false;
    double d[3];
    const double distance2 = bdpt_direction(d, a.hit.position, b.hit.position);
    if (distance2 <= 1e-10) {
        out = spectrum_t{};
        return true;
    }
    const double back[3] = {-d[0], -d[1], -d[2]};
    double in_a[3], in_b[3];
    bdpt_direction(in_a, a_prev.hit.position, a.hit.position);
    bdpt_direction(in_b, b_next.hit.position, b.hit.position);
    spectrum_t q;
    bdpt_eval(worker, *scene->kdtree, a.hit, true, *a.brdf, in_a, d, out);
    bdpt_eval(worker, *scene->kdtree, b.hit, false, *b.brdf, in_b, back, q);
    double g = weight_density(worker, a, a_prev) * weight_density(worker, b, b_next) /
               ((distance2 + distance2) * bdpt_two_pi);
    if (distant_kind(kind)) g *= factor;
    spectrum_multiply(out, q);
    spectrum_scale(out, g);
    return true;
}

bool lvx_kernel_mcbdpt_c::connect_to_camera(lvx_thread_c& worker, spectrum_t& out, const path_vertex_t&,
                                            const path_vertex_t& v, const path_vertex_t& v_next, int32_t kind,
                                            double factor, const pixel_sample_t& sample) const {
    if (!path_vertex_connectable(v)) return false;
    out = spectrum_t{};
    camera_projection_t projection;
    const lvx_camera_c* camera = worker.setup->camera;
    if (!camera || !camera->project_point(worker, v.hit.position, sample, projection)) return true;
    double w_in[3], e[3];
    bdpt_direction(w_in, v_next.hit.position, v.hit.position);
    const double distance2 = bdpt_direction(e, projection.lens_point, v.hit.position);
    if (distance2 <= 1e-10) return true;
    const double cos_f = std::fabs(vec3_dot(projection.forward, e));
    if (cos_f < 1e-10) return true;
    const double back[3] = {-e[0], -e[1], -e[2]};
    bdpt_eval(worker, *scene->kdtree, v.hit, false, *v.brdf, w_in, back, out);
    const double* ng = v.hit.geometric_normal;
    const double* ns = v.hit.normal;
    const double a1 = facing(v, -vec3_dot(e, ng));
    const double a2 = facing(v, -vec3_dot(e, ns));
    const double a3 = facing(v, -vec3_dot(ns, w_in));
    const double a4 = facing(v, -vec3_dot(w_in, ng));
    if (a1 <= 1e-10 || a2 <= 1e-10 || a3 <= 1e-10 || a4 <= 1e-10) {
        out = spectrum_t{};
        return true;
    }
    const double s = projection.film_distance;
    double w = s * s * 0.125 * weight_density(worker, v, v_next) / (distance2 * cos_f * cos_f * cos_f);
    if (distant_kind(kind)) w *= factor;
    w *= (a1 / a2) * (a3 / a4) * (static_cast<double>(sample.frame_width) / sample.frame_height);
    spectrum_scale(out, w);
    return true;
}

void lvx_kernel_mcbdpt_c::path_contribution(lvx_thread_c& worker, spectrum_t& contribution, const path_vertex_t& C,
                                            int32_t s, int32_t t, const path_vertex_t& Ls, int32_t used,
                                            int32_t kind, const pixel_sample_t& sample, const spectrum_t& cw) const {
    spectrum_t E1, E2;
    double factor = 0;
    switch (kind) {
    case PATH_KIND_EMITTER: scene->emitters.evaluate(worker, Ls, E1, E2); break;
    case PATH_KIND_SUN: scene->sun.evaluate(E1, E2, factor); break;
    case PATH_KIND_BACKGROUND: scene->environment_map.evaluate(&worker, Ls, E1, E2, factor); break;
    default: contribution = spectrum_t{}; return;
    }
    spectrum_multiply(E1, cw);
    spectrum_multiply(E2, cw);

    // V(-1) the camera, V(0 .. s-1) the eye vertices, V(s .. n-1) the light
    // vertices from the last to the first, V(n) the light end.
    const std::vector<path_vertex_t>& eye = worker.eye_vertices;
    const std::vector<path_vertex_t>& light = worker.light_vertices;
    const int32_t n = s + t;
    const auto V = [&](int32_t j) -> const path_vertex_t& {
        if (j < 0) return C;
        if (j < s) return eye[size_t(j)];
        if (j < n) return light[size_t(n - 1 - j)];
        return Ls;
    };

    // forward[j]: the scattering of V(0) .. V(j) toward the light;
    // reverse[j]: that of V(n-1) down to V(n-1-j) toward the camera.
    std::vector<spectrum_t>& forward = worker.scratch[0];
    std::vector<spectrum_t>& reverse = worker.scratch[1];
    forward.clear();
    reverse.clear();
    spectrum_t F, R, e;
    spectrum_fill(F, 1.0);
    spectrum_fill(R, 1.0);
    double in[3], out[3];
    for (int32_t j = 0; j < n; ++j) {
        const path_vertex_t& f = V(j);
        if (path_vertex_connectable(f)) {
            bdpt_direction(in, V(j - 1).hit.position, f.hit.position);
            bdpt_direction(out, f.hit.position, V(j + 1).hit.position);
            bdpt_eval(worker, *scene->kdtree, f.hit, true, *f.brdf, in, out, e, true);
            spectrum_multiply(F, e);
            spectrum_scale(F, weight_density(worker, f, V(j - 1)));
        }
        bdpt_append(forward, F);
        const path_vertex_t& r = V(n - 1 - j);
        if (path_vertex_connectable(r)) {
            bdpt_direction(in, V(n - j).hit.position, r.hit.position);
            bdpt_direction(out, r.hit.position, V(n - 2 - j).hit.position);
            bdpt_eval(worker, *scene->kdtree, r.hit, false, *r.brdf, in, out, e, true);
            spectrum_multiply(R, e);
            spectrum_scale(R, weight_density(worker, r, V(n - j)));
        }
        bdpt_append(reverse, R);
    }

    // Strategy k makes the path as: 0 the eye subpath alone, 1 V(0) seen
    // by the camera, 2 .. n the join V(k-2) - V(k-1), n+1 V(n-1) joined to
    // the light end. The band mean of its product, 0 when it cannot make
    // the path or would give it nothing.
    spectrum_t T;
    // The sun starts light paths only when prepared, and they reach only
    // what its aiming grid covers.
    const bool light_starts = kind != PATH_KIND_SUN || scene->sun.prepared();
    const bool light_reaches = kind != PATH_KIND_SUN || scene->sun.reaches(V(n - 1).hit.position);
    const auto strategy_mean = [&](int32_t k) {
        if (k >= 1 && (!light_starts || (k <= n && !light_reaches))) return 0.0;
        bool valid = true;
        if (k == 0) {
            T = E1;
            spectrum_multiply(T, forward[size_t(n - 1)]);
        } else if (k == 1) {
            valid = connect_to_camera(worker, T, C, V(0), V(1), kind, factor, sample);
            if (valid) {
                spectrum_multiply(T, E2);
                if (n >= 2) spectrum_multiply(T, reverse[size_t(n - 2)]);
            }
        } else if (k <= n) {
            const int32_t m = k - 2;
            valid = connection_term(worker, T, V(m - 1), V(m), V(m + 1), V(m + 2), kind, factor);
            if (valid) {
                spectrum_multiply(T, E2);
                if (m >= 1) spectrum_multiply(T, forward[size_t(m - 1)]);
                if (k < n) spectrum_multiply(T, reverse[size_t(n - 3 - m)]);
            }
        } else {
            valid = transition_term(worker, T, V(n - 2), V(n - 1), V(n), kind);
            if (valid) {
                spectrum_multiply(T, E2);
                if (n >= 2) spectrum_multiply(T, forward[size_t(n - 2)]);
            }
        }
        const double mean = valid ? spectrum_mean(T) : 0.0;
        return mean > 0 && std::isfinite(mean) ? mean : 0.0;
    };

    // The balance heuristic's share 1 / M_used over the sum of 1 / M_k,
    // taken as ratios so no product is too small to count.
    const int32_t used_k = used + 2;
    const double used_mean = strategy_mean(used_k);
    if (used_mean == 0) {
        contribution = spectrum_t{};
        return;
    }
    double sum = 1;
    for (int32_t k = 0; k <= n + 1; ++k) {
        if (k == used_k) continue;
        const double mean = strategy_mean(k);
        if (mean > 0) sum += used_mean / mean;
    }
    spectrum_scale(contribution, 1 / sum);
}
