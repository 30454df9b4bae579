// The bidirectional kernel's joins of eye and light subpaths: the eye
// subpath's own light, eye vertices to the light's start, eye vertices to
// light vertices and light vertices to the film.

#include "render/engine/kernel_mcbdpt.h"

#include <algorithm>
#include <cmath>

#include "render/engine/bdpt_geometry.h"
#include "render/engine/bdpt_paths.h"
#include "render/engine/kdtree.h"
#include "render/engine/path_vertex.h"
#include "render/engine/render_setup.h"
#include "render/engine/spectrum_math.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/layer.h"
#include "render/scene/camera.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

namespace {

// A vertex without a BRDF counts as two-sided.
bool single_sheet(const path_vertex_t& v) { return v.brdf && v.brdf->layer->is_single_sheet(); }

// Lights at infinity bring their geometry in the start vertex's factor.
bool distant(int32_t kind) { return kind == PATH_KIND_SUN || kind == PATH_KIND_BACKGROUND; }

}  // namespace

// The tests run in order and reject cheaply: points closer than 1e-10 squared, then a's cosine,
// then b's. Only when all pass is a shadow ray cast and counted in rays_cast.
bool lvx_kernel_mcbdpt_c::visibility(lvx_thread_c& worker, const path_vertex_t& a, const path_vertex_t& b,
                                     const double pa[3], const double pb[3], const double na[3], const double nb[3],
                                     int32_t mode, visibility_t& out) const {
    out.distance2 = bdpt_direction(out.dir, pa, pb);
    if (out.distance2 < 1e-10) return false;
    out.cos_a = vec3_dot(out.dir, na);
    if (single_sheet(a)) out.cos_a = std::fabs(out.cos_a);
    if (out.cos_a < 1e-10) return false;
    // dir points from a to b, so b faces a when its normal opposes dir. That is why the sign is
    // flipped.
    out.cos_b = -vec3_dot(out.dir, nb);
    if (single_sheet(b)) out.cos_b = std::fabs(out.cos_b);
    if (out.cos_b < 1e-10) return false;
    ++worker.rays_cast;
    // The ray stops kd_min_distance short of pb, so the surface b lies on does not block its own
    // point.
    return !scene->kdtree->occluded(pa, out.dir, mode, std::sqrt(out.distance2) - kd_min_distance);
}

// Nothing is written when bdpt_admits_eye_hit refuses the length. Otherwise the full value E times
// cw stands unweighted when there is no eye vertex or the light is not an emitter, sun or
// background.
void lvx_kernel_mcbdpt_c::weight_eye_hit(lvx_thread_c& worker, int32_t code, const path_vertex_t& terminal,
                                         const path_vertex_t& C, pixel_sample_t& sample, const pixel_sample_t& E,
                                         const spectrum_t& cw) const {
    const auto length = static_cast<int32_t>(worker.eye_vertices.size());
    if (!bdpt_admits_eye_hit(paths, length)) return;
    sample.spectrum = E.spectrum;
    spectrum_multiply(sample.spectrum, cw);
    const int32_t kind = path_kind_code(code);
    if (length > 0 && (kind == PATH_KIND_EMITTER || kind == PATH_KIND_SUN || kind == PATH_KIND_BACKGROUND)) {
        // weigh reads the light end's prepared records, so prepare_light_end must run first. The
        // weighed strategy is s = length, t = 0, used = -2.
        prepare_light_end(worker, terminal, kind, cw);
        weigh(worker, sample.spectrum, C, length, 0, terminal, -2, kind, sample, nullptr);
    }
}

// Each admitted eye vertex i is joined to the light's start vertex and weighed as strategy i with
// s = i + 1 and t = 0. The shadow ray's mode is i + 1.
void lvx_kernel_mcbdpt_c::connect_to_light(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls,
                                           const path_vertex_t& C, pixel_sample_t& target,
                                           const spectrum_t& cw) const {
    if (!path_vertex_connectable(Ls)) return;
    const std::vector<path_vertex_t>& eye = worker.eye_vertices;
    const auto length = static_cast<int32_t>(eye.size());
    for (int32_t i = 0; i < length; ++i) {
        const path_vertex_t& v = eye[size_t(i)];
        if (!path_vertex_connectable(v) || !bdpt_admits_vertex(paths, i)) continue;
        visibility_t seen;
        if (!visibility(worker, v, Ls, v.hit.position, Ls.hit.position, v.hit.normal, Ls.hit.normal, i + 1, seen))
            continue;
        spectrum_t c;
        bdpt_eval(worker, *scene->kdtree, v.hit, true, *v.brdf, v.incoming, seen.dir, c);
        // Distant lights carry their geometry in Ls's throughput, so only the density is divided.
        // Example: density 1, cos_b 0.5 and distance2 100 give 0.5 / (100 · 2π) ≈ 0.000796.
        const double g = distant(kind) ? v.density / bdpt_two_pi
                                       : v.density * seen.cos_b / (seen.distance2 * bdpt_two_pi);
        spectrum_scale(c, g);
        spectrum_multiply(c, v.throughput);
        spectrum_multiply(c, Ls.throughput);
        spectrum_multiply(c, cw);
        // The value is weighed before it is added, so target gains only this strategy's share.
        weigh(worker, c, C, i + 1, 0, Ls, i, kind, target, nullptr);
        spectrum_add(target.spectrum, c);
    }
}

// Every pair of connectable eye and light vertices is tried. The pair's throughput mean decides
// whether it is joined, and the join is weighed as strategy a with s = a + 1 and t = j + 1.
void lvx_kernel_mcbdpt_c::connect_all(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls,
                                      const path_vertex_t& C, pixel_sample_t& target, const spectrum_t& cw) const {
    const std::vector<path_vertex_t>& eye = worker.eye_vertices;
    const std::vector<path_vertex_t>& light = worker.light_vertices;
    const auto eye_count = static_cast<int32_t>(eye.size());
    const auto light_count = static_cast<int32_t>(light.size());
    for (int32_t a = 0; a < eye_count; ++a) {
        const path_vertex_t& va = eye[size_t(a)];
        if (!path_vertex_connectable(va)) continue;
        for (int32_t j = 0; j < light_count; ++j) {
            const path_vertex_t& vb = light[size_t(j)];
            if (!path_vertex_connectable(vb)) continue;
            spectrum_t p = va.throughput;
            spectrum_multiply(p, vb.throughput);
            // Pairs that carry little are joined only now and then, and
            // count for the ones skipped when they are.
            double m = spectrum_mean(p);
            // A mean above 1 is always joined, with m = 1. Otherwise the pair is joined with
            // probability m and later divided by m. Example: m = 0.25 is joined a quarter of the
            // time and then counts 4 times.
            if (m < 1e-10) continue;
            if (m > 1) {
                m = 1;
            } else if (m < worker.sampler.random()) {
                continue;
            }
            // This test comes after the random draw, so the draw is taken whether or not joins are
            // admitted.
            if (!bdpt_admits_joins(paths)) continue;
            visibility_t seen;
            if (!visibility(worker, va, vb, va.hit.position, vb.hit.position, va.hit.normal, vb.hit.normal, a + 1,
                            seen))
                continue;
            const double back[3] = {-seen.dir[0], -seen.dir[1], -seen.dir[2]};
            spectrum_t c, eb;
            bdpt_eval(worker, *scene->kdtree, va.hit, true, *va.brdf, va.incoming, seen.dir, c);
            // vb is evaluated from the light side (eye false) toward va, along the reversed
            // direction.
            bdpt_eval(worker, *scene->kdtree, vb.hit, false, *vb.brdf, vb.incoming, back, eb);
            // The divisor is 2·distance2·2π. For distant kinds the light's factor multiplies in
            // here, since the light vertices' throughput has no geometry term for it.
            double g = va.density * vb.density / ((seen.distance2 + seen.distance2) * bdpt_two_pi);
            if (distant(kind)) g *= Ls.light_factor;
            spectrum_multiply(c, eb);
            spectrum_scale(c, g);
            spectrum_multiply(c, p);
            spectrum_multiply(c, Ls.throughput);
            spectrum_multiply(c, cw);
            weigh(worker, c, C, a + 1, j + 1, Ls, a, kind, target, nullptr);
            // The 1/m scale comes after weigh, so the weight sees the unscaled value.
            if (m != 1) spectrum_scale(c, 1 / m);
            spectrum_add(target.spectrum, c);
        }
    }
}

// The camera vertex C is overwritten for each light vertex: its position becomes the lens point
// and its normal the camera axis, even when the projection misses. Callers must not rely on C's
// earlier values.
void lvx_kernel_mcbdpt_c::connect_light_to_camera(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls,
                                                  path_vertex_t& C, const pixel_sample_t& sample, int32_t layer,
                                                  const spectrum_t& cw) const {
    // The camera that made the eye ray.
    const lvx_camera_c* camera = worker.setup->camera;
    if (!camera) return;
    const std::vector<path_vertex_t>& light = worker.light_vertices;
    const auto light_count = static_cast<int32_t>(light.size());
    for (int32_t j = 0; j < light_count; ++j) {
        const path_vertex_t& v = light[size_t(j)];
        // Light vertices on objects hidden from the camera add no film record.
        if (v.hit.mesh && object_rows.hidden_from_camera(v.hit.mesh->object)) continue;
        camera_projection_t projection;
        const bool projected = camera->project_point(worker, v.hit.position, sample, projection);
        for (int i = 0; i < 3; ++i) {
            C.hit.position[i] = projection.lens_point[i];
            C.hit.normal[i] = projection.forward[i];
        }
        if (!projected || !path_vertex_connectable(C) || !path_vertex_connectable(v) ||
            !bdpt_admits_vertex(paths, j))
            continue;
        visibility_t seen;
        // Mode 0 is used for the shadow ray from the lens.
        if (!visibility(worker, C, v, C.hit.position, v.hit.position, C.hit.normal, v.hit.normal, 0, seen)) continue;

        light_sample_t record;
        record.film_x = projection.film_x;
        record.film_y = projection.film_y;
        record.pixel_x = projection.pixel_x;
        record.pixel_y = projection.pixel_y;
        record.layer = layer;
        record.through_film = true;

        const double back[3] = {-seen.dir[0], -seen.dir[1], -seen.dir[2]};
        spectrum_t& c = record.value;
        bdpt_eval(worker, *scene->kdtree, v.hit, false, *v.brdf, v.incoming, back, c);
        const double* ng = v.hit.geometric_normal;
        const double* ns = v.hit.normal;
        // The four cosines pair the outgoing ray and the incoming direction with the geometric and
        // shading normals. Their ratios below correct the value for shading normals that differ
        // from the true surface.
        double cosines[4] = {-vec3_dot(seen.dir, ng), -vec3_dot(seen.dir, ns), -vec3_dot(ns, v.incoming),
                             -vec3_dot(v.incoming, ng)};
        bool degenerate = false;
        const bool sheet = single_sheet(v);
        for (double& x : cosines) {
            x = sheet ? std::fabs(x) : std::max(x, 0.0);
            degenerate = degenerate || x <= 1e-10;
        }
        // When any cosine is at or below 1e-10, the value is zeroed. The record is still weighed
        // and added, with nothing in it.
        if (degenerate) {
            c = spectrum_t{};
        } else {
            const double s = projection.film_distance;
            // Example: film_distance 1, density 1, distance2 4 and cos_a 1 give 0.125 / 4 =
            // 0.03125. With ratios of 1 on a 640 × 480 frame, this becomes 0.0417.
            double w = s * s * 0.125 * v.density / (seen.distance2 * seen.cos_a * seen.cos_a * seen.cos_a);
            if (distant(kind)) w *= Ls.light_factor;
            w *= (cosines[0] / cosines[1]) * (cosines[2] / cosines[3]) *
                 (static_cast<double>(sample.frame_width) / sample.frame_height);
            spectrum_scale(c, w);
        }
        spectrum_multiply(c, v.throughput);
        spectrum_multiply(c, Ls.throughput);
        spectrum_multiply(c, cw);
        // The projection is passed in so weigh does not project V(0) again. The strategy is used =
        // -1 with s = 0 and t = j + 1.
        weigh(worker, c, C, 0, j + 1, Ls, -1, kind, sample, &projection);
        worker.light_samples.add(record);
    }
}
