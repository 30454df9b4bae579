// The bidirectional kernel's strategy weights: every way of making a path
// is valued as that strategy would estimate it, and a contribution keeps
// its strategy's share of the balance heuristic on the band means. The
// values are functions of the path's vertices alone, whichever subpaths
// sampled them, so the shares of the strategies able to make a path add up
// to 1; a strategy that would give the path nothing takes no share.
//
// A vertex's part of every strategy's value depends only on it and its two
// neighbours on the path, so the records of a subpath's vertices are made
// once per subpath, and a connection evaluates only its two end vertices.

#include "render/engine/kernel_mcbdpt.h"

#include <cmath>

#include "render/engine/bdpt_geometry.h"
#include "render/engine/bdpt_weights.h"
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
double facing(bool single_sheet, double cosine) { return single_sheet ? std::fabs(cosine) : std::max(cosine, 0.0); }

// Makes a record list at least size long, growing it by whole steps, so a
// render stops allocating once its paths have reached their longest. The
// lists never shrink: a sample reads only the entries it wrote.
template <typename T>
void reserve_list(std::vector<T>& list, size_t size) {
    if (list.size() >= size) return;
    if (list.capacity() < size) list.reserve(size + bdpt_growth_step);
    list.resize(size);
}

// The squared distance from a to b, as bdpt_direction works it out.
double distance2(const double a[3], const double b[3]) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return vec3_dot(d, d);
}

// The band mean of a x b x scale x e x f x r, multiplied band by band in
// that order: the product's spectrum is never stored. A factor of 1 where a
// strategy has none leaves the product exactly as it is.
double product_mean(const spectrum_t& a, const spectrum_t& b, double scale, const spectrum_t& e, const spectrum_t& f,
                    const spectrum_t& r) {
    double sum = 0;
    for (int i = 0; i < spectrum_bands; ++i) sum += a.v[i] * b.v[i] * scale * e.v[i] * f.v[i] * r.v[i];
    return sum * 0.0625;
}

bool same_point(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

double lvx_kernel_mcbdpt_c::weight_density(lvx_thread_c& worker, const path_vertex_t& v, const double in[3]) const {
    return v.layer_weight * v.brdf->choice_density(worker, *scene->kdtree, v.hit, in);
}

void lvx_kernel_mcbdpt_c::vertex_weights(lvx_thread_c& worker, bdpt_vertex_weights_t& out, const path_vertex_t& prev,
                                         const path_vertex_t& v, const path_vertex_t& next, int32_t parts) const {
    const lvx_kdtree_c& tree = *scene->kdtree;
    double in[3], to[3];
    bdpt_direction(in, prev.hit.position, v.hit.position);
    bdpt_direction(to, v.hit.position, next.hit.position);
    // Negated, the directions are exactly those worked out the other way.
    const double back_in[3] = {-to[0], -to[1], -to[2]};
    const double back_to[3] = {-in[0], -in[1], -in[2]};
    bdpt_eval_both(worker, tree, v.hit, true, *v.brdf, in, to, &out.forward_join, &out.forward);
    if (parts & BDPT_WEIGHTS_REVERSE)
        bdpt_eval_both(worker, tree, v.hit, false, *v.brdf, back_in, back_to, &out.reverse_join, &out.reverse);
    if (parts & BDPT_WEIGHTS_FORWARD_DENSITY) out.forward_density = weight_density(worker, v, in);
    if (parts & BDPT_WEIGHTS_REVERSE_DENSITY) out.reverse_density = weight_density(worker, v, back_in);
}

void lvx_kernel_mcbdpt_c::camera_term(lvx_thread_c& worker, bdpt_camera_term_t& out, const path_vertex_t& v,
                                      const path_vertex_t& v_next, double density, bool projected,
                                      double film_distance, const double lens_point[3], const double axis[3],
                                      const pixel_sample_t& sample) const {
    out.valid = path_vertex_connectable(v);
    out.zero = true;
    if (!out.valid || !projected) return;
    double w_in[3], e[3];
    bdpt_direction(w_in, v_next.hit.position, v.hit.position);
    const double distance2 = bdpt_direction(e, lens_point, v.hit.position);
    if (distance2 <= 1e-10) return;
    const double cos_f = std::fabs(vec3_dot(axis, e));
    if (cos_f < 1e-10) return;
    const double back[3] = {-e[0], -e[1], -e[2]};
    bdpt_eval(worker, *scene->kdtree, v.hit, false, *v.brdf, w_in, back, out.value);
    const double* ng = v.hit.geometric_normal;
    const double* ns = v.hit.normal;
    const bool sheet = v.brdf->layer->is_single_sheet();
    const double a1 = facing(sheet, -vec3_dot(e, ng));
    const double a2 = facing(sheet, -vec3_dot(e, ns));
    const double a3 = facing(sheet, -vec3_dot(ns, w_in));
    const double a4 = facing(sheet, -vec3_dot(w_in, ng));
    if (a1 <= 1e-10 || a2 <= 1e-10 || a3 <= 1e-10 || a4 <= 1e-10) return;
    const double s = film_distance;
    out.scale = s * s * 0.125 * density / (distance2 * cos_f * cos_f * cos_f);
    out.ratio = (a1 / a2) * (a3 / a4) * (static_cast<double>(sample.frame_width) / sample.frame_height);
    out.zero = false;
}

void lvx_kernel_mcbdpt_c::prepare_eye_weights(lvx_thread_c& worker, const path_vertex_t& C,
                                              const pixel_sample_t& sample) const {
    bdpt_weight_lists_t& lists = worker.bdpt_weights;
    const std::vector<path_vertex_t>& eye = worker.eye_vertices;
    const size_t length = eye.size();
    reserve_list(lists.eye, length);
    for (int i = 0; i < 3; ++i) lists.camera[i] = C.hit.position[i];
    for (size_t i = 0; i < length; ++i) {
        const path_vertex_t& v = eye[i];
        if (!path_vertex_connectable(v)) continue;
        const path_vertex_t& prev = i > 0 ? eye[i - 1] : C;
        if (i + 1 < length) {
            // The first vertex's reverse values would be those of the
            // camera's strategy, which joins nothing there.
            vertex_weights(worker, lists.eye[i], prev, v, eye[i + 1],
                           i > 0 ? BDPT_WEIGHTS_ALL : BDPT_WEIGHTS_ALL & ~BDPT_WEIGHTS_REVERSE);
        } else {
            double in[3];
            bdpt_direction(in, prev.hit.position, v.hit.position);
            lists.eye[i].forward_density = weight_density(worker, v, in);
        }
    }

    lists.projected = false;
    lists.eye_camera = bdpt_camera_term_t{};
    if (length == 0 || !path_vertex_connectable(eye[0])) return;
    camera_projection_t projection;
    const lvx_camera_c* camera = worker.setup->camera;
    lists.projected = camera && camera->project_point(worker, eye[0].hit.position, sample, projection);
    lists.film_distance = projection.film_distance;
    for (int i = 0; i < 3; ++i) {
        lists.lens_point[i] = projection.lens_point[i];
        lists.axis[i] = projection.forward[i];
    }
    if (length >= 2)
        camera_term(worker, lists.eye_camera, eye[0], eye[1], lists.eye[0].reverse_density, lists.projected,
                    lists.film_distance, lists.lens_point, lists.axis, sample);
}

void lvx_kernel_mcbdpt_c::prepare_light_weights(lvx_thread_c& worker, const path_vertex_t& Ls) const {
    bdpt_weight_lists_t& lists = worker.bdpt_weights;
    const std::vector<path_vertex_t>& light = worker.light_vertices;
    const size_t length = light.size();
    reserve_list(lists.light, length);
    for (size_t j = 0; j < length; ++j) {
        const path_vertex_t& v = light[j];
        if (!path_vertex_connectable(v)) continue;
        const path_vertex_t& next = j > 0 ? light[j - 1] : Ls;
        if (j + 1 < length) {
            vertex_weights(worker, lists.light[j], light[j + 1], v, next, BDPT_WEIGHTS_ALL);
        } else {
            double in[3];
            bdpt_direction(in, next.hit.position, v.hit.position);
            lists.light[j].reverse_density = weight_density(worker, v, in);
        }
    }
}

bool lvx_kernel_mcbdpt_c::prepare_light_end(lvx_thread_c& worker, const path_vertex_t& Ls, int32_t kind,
                                            const spectrum_t& cw) const {
    bdpt_weight_lists_t& lists = worker.bdpt_weights;
    lists.factor = 0;
    switch (kind) {
    case PATH_KIND_EMITTER: scene->emitters.evaluate(worker, Ls, lists.emitted, lists.weighted); break;
    case PATH_KIND_SUN: scene->sun.evaluate(lists.emitted, lists.weighted, lists.factor); break;
    case PATH_KIND_BACKGROUND:
        scene->environment_map.evaluate(&worker, Ls, lists.emitted, lists.weighted, lists.factor);
        break;
    default: lists.lit = false; return false;
    }
    spectrum_multiply(lists.emitted, cw);
    spectrum_multiply(lists.weighted, cw);
    lists.lit = true;
    return true;
}

void lvx_kernel_mcbdpt_c::path_contribution(lvx_thread_c& worker, spectrum_t& contribution, const path_vertex_t& C,
                                            int32_t s, int32_t t, const path_vertex_t& Ls, int32_t used,
                                            int32_t kind, const pixel_sample_t& sample, const spectrum_t& cw) const {
    if (!prepare_light_end(worker, Ls, kind, cw)) {
        contribution = spectrum_t{};
        return;
    }
    prepare_eye_weights(worker, C, sample);
    prepare_light_weights(worker, Ls);
    weigh(worker, contribution, C, s, t, Ls, used, kind, sample, nullptr);
}

void lvx_kernel_mcbdpt_c::weigh(lvx_thread_c& worker, spectrum_t& contribution, const path_vertex_t& C, int32_t s,
                                int32_t t, const path_vertex_t& Ls, int32_t used, int32_t kind,
                                const pixel_sample_t& sample, const camera_projection_t* projection) const {
    bdpt_weight_lists_t& lists = worker.bdpt_weights;
    if (!lists.lit) {
        contribution = spectrum_t{};
        return;
    }
    // The eye records start at the camera vertex, which film projections
    // may have moved.
    if (s > 0 && !same_point(C.hit.position, lists.camera)) prepare_eye_weights(worker, C, sample);
    const spectrum_t& E1 = lists.emitted;
    const spectrum_t& E2 = lists.weighted;
    const double factor = lists.factor;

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
    // The records of V(0 .. n-1): the subpaths' own, but those of the two
    // vertices the connection joins, whose neighbours it sets.
    bdpt_vertex_weights_t& A = lists.ends[0];
    bdpt_vertex_weights_t& B = lists.ends[1];
    if (s > 0 && path_vertex_connectable(V(s - 1))) {
        vertex_weights(worker, A, V(s - 2), V(s - 1), V(s),
                       BDPT_WEIGHTS_REVERSE_DENSITY | (s > 1 ? BDPT_WEIGHTS_REVERSE : 0));
        A.forward_density = lists.eye[size_t(s - 1)].forward_density;
    }
    if (t > 0 && path_vertex_connectable(V(s))) {
        vertex_weights(worker, B, V(s - 1), V(s), V(s + 1),
                       BDPT_WEIGHTS_FORWARD_DENSITY | (s > 0 ? BDPT_WEIGHTS_REVERSE : 0));
        B.reverse_density = lists.light[size_t(t - 1)].reverse_density;
    }
    const auto record = [&](int32_t j) -> const bdpt_vertex_weights_t& {
        if (j < s - 1) return lists.eye[size_t(j)];
        if (j == s - 1) return A;
        if (j == s) return B;
        return lists.light[size_t(n - 1 - j)];
    };

    // forward[j]: the scattering of V(0) .. V(j) toward the light;
    // reverse[j]: that of V(n-1) down to V(n-1-j) toward the camera.
    reserve_list(lists.forward, size_t(n));
    reserve_list(lists.reverse, size_t(n));
    spectrum_t F, R;
    spectrum_fill(F, 1.0);
    spectrum_fill(R, 1.0);
    for (int32_t j = 0; j < n; ++j) {
        if (path_vertex_connectable(V(j))) {
            const bdpt_vertex_weights_t& f = record(j);
            spectrum_multiply(F, f.forward);
            spectrum_scale(F, f.forward_density);
        }
        lists.forward[size_t(j)] = F;
        if (path_vertex_connectable(V(n - 1 - j))) {
            const bdpt_vertex_weights_t& r = record(n - 1 - j);
            spectrum_multiply(R, r.reverse);
            spectrum_scale(R, r.reverse_density);
        }
        lists.reverse[size_t(j)] = R;
    }
    const std::vector<spectrum_t>& forward = lists.forward;
    const std::vector<spectrum_t>& reverse = lists.reverse;

    // V(0) on the film from the side of V(1).
    bdpt_camera_term_t fresh;
    const bdpt_camera_term_t* film = &lists.eye_camera;
    if (s == 1) {
        camera_term(worker, fresh, V(0), V(1), A.reverse_density, lists.projected, lists.film_distance,
                    lists.lens_point, lists.axis, sample);
        film = &fresh;
    } else if (s == 0) {
        camera_projection_t own;
        const lvx_camera_c* camera = worker.setup->camera;
        const bool projected = projection || (camera && camera->project_point(worker, V(0).hit.position, sample, own));
        const camera_projection_t& p = projection ? *projection : own;
        camera_term(worker, fresh, V(0), V(1), B.reverse_density, projected, p.film_distance, p.lens_point,
                    p.forward, sample);
        film = &fresh;
    }

    // Strategy k makes the path as: 0 the eye subpath alone, 1 V(0) seen
    // by the camera, 2 .. n the join V(k-2) - V(k-1), n+1 V(n-1) joined to
    // the light end. The band mean of its product, 0 when it cannot make
    // the path or would give it nothing.
    spectrum_t one;
    spectrum_fill(one, 1.0);
    // The sun starts light paths only when prepared, and they reach only
    // what its aiming grid covers.
    const bool light_starts = kind != PATH_KIND_SUN || scene->sun.prepared();
    const bool light_reaches = kind != PATH_KIND_SUN || scene->sun.reaches(V(n - 1).hit.position);
    const bool far = distant_kind(kind);
    const auto strategy_mean = [&](int32_t k) {
        if (k >= 1 && (!light_starts || (k <= n && !light_reaches))) return 0.0;
        double mean = 0;
        if (k == 0) {
            mean = product_mean(E1, one, 1.0, forward[size_t(n - 1)], one, one);
        } else if (k == 1) {
            if (!film->valid || film->zero) return 0.0;
            double w = film->scale;
            if (far) w *= factor;
            w *= film->ratio;
            mean = product_mean(film->value, one, w, E2, one, n >= 2 ? reverse[size_t(n - 2)] : one);
        } else if (k <= n) {
            // The join V(m) - V(m+1).
            const int32_t m = k - 2;
            if (!path_vertex_connectable(V(m)) || !path_vertex_connectable(V(m + 1))) return 0.0;
            const double d2 = distance2(V(m).hit.position, V(m + 1).hit.position);
            if (d2 <= 1e-10) return 0.0;
            const bdpt_vertex_weights_t& a = record(m);
            const bdpt_vertex_weights_t& b = record(m + 1);
            double g = a.forward_density * b.reverse_density / ((d2 + d2) * bdpt_two_pi);
            if (far) g *= factor;
            mean = product_mean(a.forward_join, b.reverse_join, g, E2, m >= 1 ? forward[size_t(m - 1)] : one,
                                k < n ? reverse[size_t(n - 3 - m)] : one);
        } else {
            // The eye walk stepping from V(n-1) on to the light end.
            const path_vertex_t& mid = V(n - 1);
            if (!path_vertex_connectable(mid)) return 0.0;
            double d[3];
            const double d2 = bdpt_direction(d, mid.hit.position, Ls.hit.position);
            if (d2 <= 1e-10) return 0.0;
            const bdpt_vertex_weights_t& a = record(n - 1);
            const double density = a.forward_density;
            const double g = far ? density / bdpt_two_pi
                                 : density * std::fabs(vec3_dot(d, Ls.hit.normal)) / (d2 * bdpt_two_pi);
            mean = product_mean(a.forward_join, one, g, E2, n >= 2 ? forward[size_t(n - 2)] : one, one);
        }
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
