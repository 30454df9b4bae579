// The subpaths of the bidirectional kernel: random walks from the camera
// and from the lights, and the start vertices of the light subpaths.

#include "render/engine/kernel_mcbdpt.h"

#include "render/engine/bdpt_geometry.h"
#include "render/engine/bdpt_paths.h"
#include "render/engine/emitter_sampling.h"
#include "render/engine/environment_map.h"
#include "render/engine/kdtree.h"
#include "render/engine/path_vertex.h"
#include "render/engine/spectrum_math.h"
#include "render/engine/sun_light.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/material/optics.h"
#include "render/material/vec3.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

namespace {

// Ray classes of the walks' segments: eye segments by vertex count, light
// segments all alike.
constexpr int32_t light_ray_class = 123;

void copy3(double out[3], const double in[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
}

}  // namespace

// Resets the start vertex to a diffuse scatter of density 1 with no face, mesh or BRDF, then
// samples the light that type selects: 0 the emitters, 1 the sun, 2 the environment map. It
// returns the path kind with the light's layer packed in, or PATH_KIND_NONE when that light has
// nothing prepared or type is any other value; the caller skips a light walk on PATH_KIND_NONE.
int32_t lvx_kernel_c::start_light_path(lvx_thread_c& worker, path_vertex_t& start, int32_t type) const {
    start.scatter = BRDF_SAMPLE_DIFFUSE;
    start.density = 1.0;
    start.hit.face = 0;
    start.hit.mesh = nullptr;
    start.brdf = nullptr;
    switch (type) {
    case 0:
        if (scene->emitters.count() > 0) {
            const emitter_record_t& record = scene->emitters.sample(worker, start);
            // The layer comes from the object rows of the sampled emitter mesh's object, as it
            // does for an emitter the eye walk meets.
            return make_path_kind(PATH_KIND_EMITTER, object_rows.layer(record.mesh->object));
        }
        break;
    case 1:
        if (scene->sun.prepared()) {
            scene->sun.sample(worker, start);
            // The sun's own layer is clamped into 0..light_layer_count-1; with a count of 4, a
            // layer of 7 becomes 3 and one of -1 becomes 0.
            return make_path_kind(PATH_KIND_SUN, std::clamp(scene->sun.layer, 0, light_layer_count - 1));
        }
        break;
    case 2:
        if (scene->environment_map.count > 0) {
            scene->environment_map.sample(&worker, start);
            // A background path kind carries no layer.
            return PATH_KIND_BACKGROUND;
        }
        break;
    default:
        break;
    }
    return PATH_KIND_NONE;
}

// Draws three numbers for this side and vertex index, so eye and light walks read their own
// sampler dimensions. Density is set to 1 before the BRDF sample, which may change it.
int32_t bdpt_scatter(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye, int32_t index,
                     const brdf_c& brdf, const double incoming[3], double outgoing[3], spectrum_t& weight,
                     double& density) {
    lvx_rqmc_c& sampler = worker.sampler;
    double u1 = sampler.scatter_dim1(eye, index);
    double u2 = sampler.scatter_dim2(eye, index);
    double u3 = sampler.scatter_dim3(eye, index);
    density = 1.0;
    const int32_t code = brdf.sample(worker, tree, hit, eye, index, weight, incoming, outgoing, u1, u2, u3, density);
    // Shading normals let a sample cross the true surface; a path must not
    // leak through it.
    if (code != BRDF_SAMPLE_FAILED && !brdf.layer->is_single_sheet()) {
        // A transmitted sample that leaves on the front, or one with a non-negative code that
        // leaves behind, is mirrored about the geometric normal. Single-sheet layers are left as
        // sampled.
        const double side = vec3_dot(outgoing, hit.geometric_normal);
        if ((code == BRDF_SAMPLE_TRANSMITTED && side > 0) || (code >= 0 && side < 0))
            reflect_direction(outgoing, outgoing, hit.geometric_normal);
    }
    return code;
}

// Fills the value, the connection value, or both; a null pointer skips that one. For layers that
// are not single-sheet, wo below the true surface gives zero. Otherwise wo also gets the value of
// its mirror image, matching the folding in bdpt_scatter.
void bdpt_eval_both(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                    const brdf_c& brdf, const double wi[3], const double wo[3], spectrum_t* out,
                    spectrum_t* connection) {
    const auto values = [&](const double w[3], spectrum_t* v, spectrum_t* c) {
        if (v) brdf.eval(worker, tree, hit, eye, *v, wi, w);
        if (c) brdf.eval_connection(worker, tree, hit, eye, *c, wi, w);
    };
    if (brdf.layer->is_single_sheet()) {
        values(wo, out, connection);
        return;
    }
    const double cosine = vec3_dot(wo, hit.geometric_normal);
    if (!(cosine > 0)) {
        if (out) *out = spectrum_t{};
        if (connection) *connection = spectrum_t{};
        return;
    }
    values(wo, out, connection);
    // Only a shading normal tilted off the true one sends samples below it.
    // The mirror image of the unit wo lies its cosine below the true
    // surface: a shading normal nearer the true one than half that cosine
    // (with room for rounding) cannot see it, and the mirror need not be
    // made.
    const double tilt[3] = {hit.normal[0] - hit.geometric_normal[0], hit.normal[1] - hit.geometric_normal[1],
                            hit.normal[2] - hit.geometric_normal[2]};
    // For example, a cosine of 0.5 returns early when the tilt's squared length is below 0.0625,
    // that is, when the shading normal is less than 0.25 from the true one.
    if (cosine > 1e-6 && cosine * cosine > 4 * vec3_dot(tilt, tilt)) return;
    double mirrored[3];
    reflect_direction(mirrored, wo, hit.geometric_normal);
    // A mirror image that the shading normal does not see adds nothing.
    if (!(vec3_dot(mirrored, hit.normal) > 0)) return;
    spectrum_t more, more_connection;
    // Only the outputs the caller asked for are evaluated a second time.
    values(mirrored, out ? &more : nullptr, connection ? &more_connection : nullptr);
    if (out) spectrum_add(*out, more);
    if (connection) spectrum_add(*connection, more_connection);
}

void bdpt_eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye, const brdf_c& brdf,
               const double wi[3], const double wo[3], spectrum_t& out, bool connection) {
    // The flag sends the single output to either the plain value or the connection value.
    bdpt_eval_both(worker, tree, hit, eye, brdf, wi, wo, connection ? nullptr : &out, connection ? &out : nullptr);
}

int32_t lvx_kernel_mcbdpt_c::trace_subpath(lvx_thread_c& worker, pixel_sample_t& record, const double origin[3],
                                           const double direction[3], int32_t kind, path_vertex_t& terminal) const {
    // Media state is cleared, so no walk inherits the media left by an earlier walk.
    worker.media.clear();
    return random_walk(worker, record, origin, direction, kind, terminal);
}

// Walks from origin, appending one vertex per scattering hit to the eye or light list. An eye walk
// that escapes or meets an emitter's front adds throughput times the light it finds into record
// and returns that path kind. Every other ending returns PATH_KIND_NONE.
int32_t lvx_kernel_mcbdpt_c::random_walk(lvx_thread_c& worker, pixel_sample_t& record, const double origin[3],
                                         const double direction[3], int32_t kind, path_vertex_t& terminal) const {
    const bool eye = kind == PATH_KIND_EYE;
    std::vector<path_vertex_t>& list = eye ? worker.eye_vertices : worker.light_vertices;
    const lvx_kdtree_c& tree = *scene->kdtree;
    lvx_rqmc_c& sampler = worker.sampler;
    const int32_t limit = bdpt_depth_limit(paths);

    spectrum_t throughput;
    spectrum_fill(throughput, 1.0);
    double from[3], along[3], outgoing[3];
    copy3(from, origin);
    copy3(along, direction);
    copy3(outgoing, direction);
    path_vertex_t vertex;
    ray_hit_t& hit = vertex.hit;
    for (int32_t count = 0;; ++count) {
        // count is the number of vertices so far; the walk stops at the depth limit set by the
        // paths setting.
        if (count >= limit) return PATH_KIND_NONE;
        if (count >= 2) {
            const double mean = spectrum_mean(throughput);
            if (mean < 1e-10) return PATH_KIND_NONE;
            // From the third vertex on, roulette survives with probability 20 times the mean
            // throughput. A mean of 0.02 gives q 0.4: the walk goes on 40% of the time, with the
            // throughput scaled by 2.5. Means of 0.05 and above are never cut.
            const double q = 20 * mean;
            if (q < 1) {
                if (sampler.roulette_dim(eye, count) > q) return PATH_KIND_NONE;
                spectrum_scale(throughput, 1 / q);
            }
        }

        ++worker.rays_cast;
        // Eye segments use their vertex count as the ray class; every light segment shares one
        // class.
        tree.intersect(hit, from, along, eye ? count : light_ray_class, -1.0, -1.0, nullptr);
        if (!hit.hit) {
            if (!eye) return PATH_KIND_NONE;
            return bdpt_escape(escape, worker, record, from, along, throughput, terminal.hit.position);
        }

        // A mesh without material, or a material without a layer to pick,
        // absorbs.
        const material_c* material = hit.mesh->material;
        if (!material) return PATH_KIND_NONE;
        double layer_weight = 0;
        const layer_c* layer = material->pick_layer(worker, tree, hit, sampler.layer_dim(eye, count), layer_weight);
        if (!layer || !layer->brdf) return PATH_KIND_NONE;
        vertex.brdf = layer->brdf.get();
        // The bump is applied before the emitter test and the scatter, so both use the bumped
        // normal.
        layer->apply_bump(worker, tree, hit);

        if (layer->type_id() == LAYER_EMITTER) {
            // Light paths end on emitters; the eye sees only their front.
            if (!eye || hit.back_face) return PATH_KIND_NONE;
            spectrum_t emitted;
            vertex.brdf->eval(worker, tree, hit, true, emitted, along, outgoing);
            // The terminal vertex keeps the geometric normal, not the bumped one.
            copy3(hit.normal, hit.geometric_normal);
            terminal = vertex;
            spectrum_add_product(record.spectrum, emitted, throughput);
            return make_path_kind(PATH_KIND_EMITTER, object_rows.layer(hit.mesh->object));
        }

        vertex.throughput = throughput;
        // The stored throughput is the arriving one, attenuated by the media up to this hit.
        worker.media.attenuate(hit, vertex.throughput);
        spectrum_t weight = vertex.throughput;
        double density = 1.0;
        const int32_t code =
            bdpt_scatter(worker, tree, hit, eye, count, *vertex.brdf, along, outgoing, weight, density);
        vertex.scatter = code;
        // The scatter code and incoming direction are written even when the sample fails; the
        // vertex is then not appended.
        copy3(vertex.incoming, along);
        if (code == BRDF_SAMPLE_FAILED) return PATH_KIND_NONE;
        // The vertex density combines the layer pick's weight with the BRDF sample's density.
        vertex.density = layer_weight * density;
        vertex.layer_weight = layer_weight;
        bdpt_append(list, vertex);

        throughput = vertex.throughput;
        // The next throughput is the stored vertex throughput times the returned weight times
        // layer_weight.
        spectrum_multiply(throughput, weight);
        spectrum_scale(throughput, layer_weight);
        // The next segment starts at this hit and follows the sampled direction.
        copy3(from, hit.position);
        copy3(along, outgoing);
    }
}
