/*
 * Builds and samples a power-weighted distribution over emitting triangles. build gives each face
 * of each listed mesh a record holding its area, its power and its interval in a running total,
 * where power is area times the density its emitter BRDF reports. It also keeps a per-mesh index
 * sorted by address. sample picks a record by binary search over those intervals, then a uniform
 * point on it and a cosine direction about its flat normal, and weights the emitted radiance by
 * the inverse density of that choice. evaluate looks a hit's face up through the index and applies
 * the same weight.
 */
#include "render/engine/emitter_sampling.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "render/engine/kdtree.h"
#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/brdf.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/material/vec3.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

namespace {

// Emission does not depend on direction.
constexpr double any_direction[3] = {1, 1, 1};

// What emitters are evaluated with when the render holds no kd-tree.
class no_scene_query_c : public ray_query_c {
public:
    // Reports no hit for every ray, so an emitter BRDF evaluated with it sees an empty scene.
    void intersect(ray_hit_t& hit, const double*, const double*, int32_t, double, double,
                   const lvx_object_c*) const override {
        hit.hit = 0;
    }
};

const no_scene_query_c no_scene;

// Uses the scene's kd-tree when the worker has a scene that holds one; otherwise the empty query
// above.
const ray_query_c& scene_query(const lvx_thread_c& thread) {
    if (thread.scene && thread.scene->kdtree) return *thread.scene->kdtree;
    return no_scene;
}

// Null when the mesh has no material or the material has no emitter layer.
const brdf_c* emitter_brdf(const lvx_mesh_c* mesh) {
    const layer_c* layer = mesh->material ? mesh->material->emitter_layer : nullptr;
    return layer ? layer->brdf.get() : nullptr;
}

void corners(const mesh_geometry_t& g, int32_t face, const double* p[3]) {
    // Corners come in the face's vertex_index order, which fixes the sign of face_cross.
    for (int c = 0; c < 3; ++c) p[c] = g.vertices[g.faces[face].vertex_index[c]].position;
}

// (p1 - p0) x (p2 - p1): twice the area, along the flat normal.
void face_cross(const double* const p[3], double out[3]) {
    double e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = p[1][i] - p[0][i];
        e2[i] = p[2][i] - p[1][i];
    }
    vec3_cross(e1, e2, out);
}

}  // namespace

void lvx_is_c::build(trace_c*, const tvector_c<lvx_mesh_c*>& meshes) {
    // Clearing first means a rebuild never keeps records of meshes that are no longer in the list.
    clear();
    int64_t face_total = 0;
    for (const lvx_mesh_c* mesh : meshes) face_total += mesh->geometry().face_count;
    // No faces at all: the sampler is already empty from clear.
    if (face_total == 0) return;

    // Emitter BRDFs answer their power without a worker; this one only
    // fills the parameter.
    sample_block_counter_c no_blocks;
    lvx_thread_c idle(&no_blocks, 0, nullptr);
    no_scene_query_c no_tree;

    records.reserve(size_t(face_total));
    for (const lvx_mesh_c* mesh : meshes) {
        const mesh_geometry_t g = mesh->geometry();
        if (g.face_count == 0) continue;
        const brdf_c* brdf = emitter_brdf(mesh);
        // first is the index of this mesh's first record, taken before its faces are appended;
        // sorting the entries later leaves these indices valid.
        meshes_by_address.push_back({mesh, count(), g.face_count});
        for (int32_t k = 0; k < g.face_count; ++k) {
            double density = 0;
            if (brdf) {
                ray_hit_t hit;
                hit.mesh = mesh;
                hit.face = k;
                // Without an emitter BRDF density stays 0, so that face gets zero power.
                brdf->get_power(idle, no_tree, hit, true, density);
            }
            const double* p[3];
            corners(g, k, p);
            double cross[3];
            face_cross(p, cross);
            // For corners (0,0), (2,0), (0,1) the cross is (0,0,2), so the area is 1.
            const double area = 0.5 * std::sqrt(vec3_dot(cross, cross));
            double power = area * density;
            // A dark, negative or unbounded emitter would poison the whole
            // distribution; it simply never gets chosen.
            if (!(power > 0 && std::isfinite(power))) power = 0;
            // Each record covers [low, low + power); a zero-power record's interval is empty and
            // coincides with the previous record's end.
            const double low = total_power;
            total_power += power;
            // Index of the record about to be pushed; after the loop it names the last record with
            // positive power.
            if (power > 0) last_emitting = count();
            records.push_back({mesh, k, area, power, low, total_power});
        }
    }
    // Nothing to choose from: the kernel must start no emitter subpaths.
    if (!(total_power > 0 && std::isfinite(total_power))) {
        clear();
        return;
    }
    // Sorted by address so find can binary-search; std::less gives a total order on unrelated
    // pointers where < need not.
    std::sort(meshes_by_address.begin(), meshes_by_address.end(),
              [](const mesh_entry_t& a, const mesh_entry_t& b) { return std::less<>()(a.mesh, b.mesh); });
}

void lvx_is_c::clear() {
    records.clear();
    records.shrink_to_fit();
    meshes_by_address.clear();
    meshes_by_address.shrink_to_fit();
    total_power = 0;
    last_emitting = 0;
}

const emitter_record_t* lvx_is_c::find(const lvx_mesh_c* mesh, int32_t face) const {
    const auto it = std::lower_bound(
        meshes_by_address.begin(), meshes_by_address.end(), mesh,
        [](const mesh_entry_t& entry, const lvx_mesh_c* m) { return std::less<>()(entry.mesh, m); });
    // A mesh not in the list, a mesh without faces (it has no entry), or a face index out of range
    // all give null.
    if (it == meshes_by_address.end() || it->mesh != mesh || face < 0 || face >= it->count) return nullptr;
    // One mesh's records are consecutive from first, so face k sits at first + k.
    return &records[size_t(it->first + face)];
}

const emitter_record_t& lvx_is_c::sample(lvx_thread_c& thread, path_vertex_t& start) const {
    lvx_rqmc_c& sampler = thread.sampler;
    const double u1 = sampler.light_dim1();
    const double u2 = sampler.light_dim2();
    const double u3 = sampler.light_dim3();
    const double u4 = sampler.light_dim4();
    const double u5 = sampler.light_dim5();

    // The first record whose interval ends above x; records without power
    // have empty intervals and are never the first.
    const double x = total_power * u1;
    // Example: powers 40, 40, 0, 30 give cdf_high 40, 80, 80, 110; u1 = 0.5 puts x at 55 and picks
    // record 1.
    const auto it = std::upper_bound(records.begin(), records.end(), x,
                                     [](double value, const emitter_record_t& r) { return value < r.cdf_high; });
    // When x is not below the last cdf_high, as with u1 = 1, upper_bound returns end and the last
    // emitting record is used instead.
    const emitter_record_t& r = it != records.end() ? *it : records[size_t(last_emitting)];

    double b1 = u2, b2 = u3;
    // Folding the unit square's upper half back onto its lower half keeps the point uniform over
    // the triangle: u2 = 0.7, u3 = 0.6 become 0.3 and 0.4, with b0 = 0.3.
    if (b1 + b2 > 1) {
        b1 = 1 - b1;
        b2 = 1 - b2;
    }
    const double b0 = 1 - b1 - b2;
    const mesh_geometry_t g = r.mesh->geometry();
    const mesh_face_t& face = g.faces[r.face];
    const double* p[3];
    corners(g, r.face, p);

    ray_hit_t& hit = start.hit;
    for (int i = 0; i < 3; ++i) hit.position[i] = b0 * p[0][i] + b1 * p[1][i] + b2 * p[2][i];
    for (int i = 0; i < 2; ++i) hit.uv[i] = b0 * face.uv[0][i] + b1 * face.uv[1][i] + b2 * face.uv[2][i];
    face_cross(p, hit.normal);
    // Flat normal from the corner order: a face that is clockwise seen from +z gets a normal of
    // -z.
    vec3_normalise(hit.normal);
    for (int i = 0; i < 3; ++i) hit.geometric_normal[i] = hit.normal[i];
    sample_cosine_direction(hit.normal, u4, u5, start.incoming);
    vec3_normalise(start.incoming);

    const brdf_c* brdf = emitter_brdf(r.mesh);
    start.brdf = brdf;
    hit.mesh = r.mesh;
    hit.face = r.face;
    // r always has positive power here, because a zero-power record is never picked, and build
    // gave positive power only through an emitter BRDF; the division below therefore never divides
    // by zero.
    brdf->eval(thread, scene_query(thread), hit, true, start.throughput, any_direction, any_direction);
    // Divides by the density of reaching this point, (power / total) / area: area 1, power 40 and
    // total 110 scale by 2.75.
    const double scale = r.area * total_power / r.power;
    for (double& band : start.throughput.v) band *= scale;
    return r;
}

void lvx_is_c::evaluate(lvx_thread_c& thread, const path_vertex_t& vertex, spectrum_t& radiance,
                        spectrum_t& weighted) const {
    radiance = spectrum_t{};
    weighted = spectrum_t{};
    const emitter_record_t* r = find(vertex.hit.mesh, vertex.hit.face);
    // Both outputs are zeroed first, so each early return leaves them zero; the vertex's own brdf
    // is evaluated, not one looked up from the record's mesh.
    if (!r || !vertex.brdf || r->power <= 0) return;
    vertex.brdf->eval(thread, scene_query(thread), vertex.hit, true, radiance, any_direction, any_direction);
    // The same weight as sample applies, so a start vertex's weighted emission equals the
    // throughput it was given.
    const double scale = r->area * total_power / r->power;
    for (int band = 0; band < spectrum_bands; ++band) weighted[band] = radiance[band] * scale;
}
