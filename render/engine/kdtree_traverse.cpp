#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/engine/kdtree_walk.h"
#include "render/engine/ray_hit.h"
#include "render/engine/triangle_hit.h"
#include "render/material/map.h"
#include "render/material/scene_units.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/scene.h"

namespace {

using kd_walk::cross;
using kd_walk::dot;
using kd_walk::far_plane;
using kd_walk::tiny;

}  // namespace

void ray_box_range(const double origin[3], const double direction[3], const double box_min[3],
                   const double box_max[3], double& entry, double& exit) {
    entry = -std::numeric_limits<double>::infinity();
    exit = std::numeric_limits<double>::infinity();
    for (int32_t a = 0; a < 3; ++a) {
        const double d = direction[a], o = origin[a];
        const bool parallel = std::fabs(d) < tiny;
        const double near = parallel ? -far_plane : ((d < 0 ? box_max[a] : box_min[a]) - o) / d;
        const double far = parallel ? far_plane : ((d < 0 ? box_min[a] : box_max[a]) - o) / d;
        if (near > entry) entry = near;
        if (far < exit) exit = far;
    }
}

// One query's state, on the caller's stack.
struct lvx_kdtree_c::query_t : kd_ray_t {
    double inverse[3];     // 1 / direction, where usable
    bool parallel[3];      // |direction| below the tolerance
    uint8_t class_bit;     // the mesh_info_t classes bit of the ray class
    bool sees_all;         // every triangle is seen: no need to ask each mesh
    double near_limit;     // the camera's clipping plane when it applies, else no limit
    // Any accepted triangle ends the query: a shadow ray's (no shells).
    bool first_hit;
    // The closest accepted triangle so far; -1 when a shell found it and
    // has written the hit already.
    int32_t tri;
    double b1, b2;
};

namespace {

// Kept out of the leaf loop: most scenes have no shells.
[[gnu::noinline]] void enter_shell(const lvx_mesh_c* mesh, int32_t face, kd_ray_t& ray, int32_t& item) {
    const double before = ray.distance;
    mesh->intersect_shell(face, ray);
    if (ray.distance < before) item = -1;
}

// Two doubles side by side: the baseline processor's vector. Four lanes on
// AVX2 measured no faster, leaves being short and the lanes filled one by
// one.
constexpr int32_t lanes = 2;
typedef double pack_t __attribute__((vector_size(lanes * sizeof(double))));

}  // namespace

// Whether the ray class and the only object let the ray see the triangle.
inline bool lvx_kdtree_c::sees(const query_t& ray, const mesh_info_t& info) {
    return (info.classes & ray.class_bit) && (!ray.only_object || info.object == ray.only_object);
}

// Takes the triangle the ray meets at (t, b1, b2) as the closest hit, where
// the range, the faces it shows and its cut-out let it.
void lvx_kdtree_c::accept_hit(query_t& ray, const tri_t& tri, const mesh_info_t& info, int32_t tri_index,
                              double limit, double b1, double b2, double t) const {
    if (!(t > kd_min_distance && t < limit && t < ray.distance && t >= ray.near_limit)) return;
    if (info.shell) {
        enter_shell(info.mesh, tri.face, ray, ray.tri);
        return;
    }
    double normal[3];
    cross(normal, tri.e1, tri.e2);
    const bool back = dot(normal, ray.direction) > 0;
    if (back && info.one_sided) return;
    if (info.opacity) {
        const mesh_face_t& face = info.faces[tri.face];
        double uv[2];
        interpolate_corners(uv, face.uv[0], face.uv[1], face.uv[2], 2, b1, b2);
        if (!info.opacity->threshold_test(nullptr, nullptr, nullptr, uv)) return;
    }
    // The hit record reads the face next: its lines come in while the
    // query finishes.
    const char* face = reinterpret_cast<const char*>(info.faces + tri.face);
    for (size_t at = 0; at < sizeof(mesh_face_t); at += 64) __builtin_prefetch(face + at);
    __builtin_prefetch(face + sizeof(mesh_face_t) - 1);
    ray.found = true;
    ray.tri = tri_index;
    ray.distance = t;
    ray.b1 = b1;
    ray.b2 = b2;
}

// The ray-triangle test of kd_walk::hit_triangle on `lanes` triangles at
// once, in the same operations and order with no fused multiply-add, so
// each lane's values have the bits of the one-at-a-time test's. The leaf's
// items k, k - 1, ... go in packs from the last, as the leaf loop takes
// them, and the hits are accepted lane by lane in that order. Answers the
// item left for the one-at-a-time loop.
int32_t lvx_kdtree_c::intersect_packs(const int32_t* leaf, int32_t k, query_t& ray, double limit) const {
    const double* o = ray.origin;
    const double* d = ray.direction;
    for (; k >= lanes - 1; k -= lanes) {
        const tri_t* tri[lanes];
        for (int32_t i = 0; i < lanes; ++i) tri[i] = &tris[size_t(leaf[k - i])];
        if (!ray.sees_all) {
            bool any = false;
            for (int32_t i = 0; i < lanes; ++i) any |= sees(ray, mesh_infos[size_t(tri[i]->info)]);
            if (!any) continue;
        }
        // The triangles' corner and edges, component by component.
        alignas(sizeof(pack_t)) double parts[9][lanes];
        for (int32_t i = 0; i < lanes; ++i)
            for (int32_t a = 0; a < 3; ++a) {
                parts[a][i] = tri[i]->p0[a];
                parts[3 + a][i] = tri[i]->e1[a];
                parts[6 + a][i] = tri[i]->e2[a];
            }
        pack_t p0[3], e1[3], e2[3];
        for (int32_t a = 0; a < 3; ++a) {
            std::memcpy(&p0[a], parts[a], sizeof(pack_t));
            std::memcpy(&e1[a], parts[3 + a], sizeof(pack_t));
            std::memcpy(&e2[a], parts[6 + a], sizeof(pack_t));
        }
        const pack_t px = d[1] * e2[2] - d[2] * e2[1];
        const pack_t py = d[2] * e2[0] - d[0] * e2[2];
        const pack_t pz = d[0] * e2[1] - d[1] * e2[0];
        const pack_t det = e1[0] * px + e1[1] * py + e1[2] * pz;
        const pack_t inv = 1.0 / det;
        const pack_t sx = o[0] - p0[0], sy = o[1] - p0[1], sz = o[2] - p0[2];
        const pack_t b1 = (sx * px + sy * py + sz * pz) * inv;
        const pack_t qx = sy * e1[2] - sz * e1[1];
        const pack_t qy = sz * e1[0] - sx * e1[2];
        const pack_t qz = sx * e1[1] - sy * e1[0];
        const pack_t b2 = (d[0] * qx + d[1] * qy + d[2] * qz) * inv;
        const pack_t t = (e2[0] * qx + e2[1] * qy + e2[2] * qz) * inv;
        // The range test of accept_hit, before the call: the closest
        // distance only shrinks while the lanes are taken.
        const auto miss = ((det > -tiny) & (det < tiny)) | (b1 < -tiny) | (b1 > kd_walk::barycentric_max) |
                          (b2 < -tiny) | (b1 + b2 > kd_walk::barycentric_max) |
                          ~((t > kd_min_distance) & (t < limit) & (t < ray.distance) & (t >= ray.near_limit));
        for (int32_t i = 0; i < lanes; ++i) {
            if (miss[i]) continue;
            const mesh_info_t& info = mesh_infos[size_t(tri[i]->info)];
            if (ray.sees_all || sees(ray, info)) accept_hit(ray, *tri[i], info, leaf[k - i], limit, b1[i], b2[i], t[i]);
            if (ray.first_hit && ray.found) return -1;
        }
    }
    return k;
}

void lvx_kdtree_c::intersect_leaf(const int32_t* leaf, int32_t count, query_t& ray, double tmax) const {
    const double limit = ray.max_distance >= 0 && ray.max_distance < tmax ? ray.max_distance : tmax;
    // Every triangle record of the leaf asked for at once, so that their
    // lines come in side by side rather than pack after pack.
    for (int32_t k = 0; k < count; ++k) {
        const char* record = reinterpret_cast<const char*>(&tris[size_t(leaf[k])]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(tri_t) - 1);
    }
    int32_t k = intersect_packs(leaf, count - 1, ray, limit);
    for (; k >= 0; --k) {
        const tri_t& tri = tris[size_t(leaf[k])];
        const mesh_info_t& info = mesh_infos[size_t(tri.info)];
        if (!ray.sees_all && !sees(ray, info)) continue;
        double b1, b2, t;
        if (kd_walk::hit_triangle(ray.origin, ray.direction, tri.p0, tri.e1, tri.e2, b1, b2, t)) {
            accept_hit(ray, tri, info, leaf[k], limit, b1, b2, t);
            if (ray.first_hit && ray.found) return;
        }
    }
}

void lvx_kdtree_c::traverse(query_t& ray, double& tmin, double& tmax) const {
    kd_walk::walk<sizeof(int32_t)>(
        walk_words.data(), walk_root, ray, tmin, tmax,
        [&ray](int32_t axis, double gap) {
            return ray.parallel[axis] ? (gap < 0 ? -far_plane : far_plane) : gap * ray.inverse[axis];
        },
        [this, &ray](const kd_node_t& leaf, double leaf_tmax) {
            intersect_leaf(reinterpret_cast<const int32_t*>(&leaf) + 3, leaf.axis_or_count, ray, leaf_tmax);
        });
}

void lvx_kdtree_c::fill_hit(const query_t& ray) const {
    // The triangle's mesh and face, read from its record, which the test
    // has just touched.
    const tri_t& tri = tris[size_t(ray.tri)];
    fill_triangle_hit(*ray.hit, *mesh_infos[size_t(tri.info)].mesh, tri.face, ray.b1, ray.b2, ray.distance,
                      ray.direction);
}

void lvx_kdtree_c::intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t mode,
                             double min_distance, double max_distance, const lvx_object_c* only_object) const {
    intersect(hit, origin, direction, mode, min_distance, max_distance, only_object, nullptr);
}

bool lvx_kdtree_c::start_query(query_t& ray, const double origin[3], const double direction[3], int32_t mode,
                               double min_distance, double max_distance, const lvx_object_c* only_object,
                               const kd_ray_t* outer, double& e0, double& e1, bool& blocked) const {
    blocked = false;
    if (walk_root < 0) return false;
    for (int32_t a = 0; a < 3; ++a) {
        ray.origin[a] = origin[a];
        ray.direction[a] = direction[a];
        ray.parallel[a] = std::fabs(direction[a]) < tiny;
        ray.inverse[a] = ray.parallel[a] ? 0.0 : 1.0 / direction[a];
    }
    ray.hit = nullptr;
    ray.max_distance = max_distance;
    ray.only_object = only_object;
    ray.mode = mode;
    ray.shell_mesh = nullptr;
    ray.shell_face = -1;
    ray.shell_tetra = -1;
    ray.last_instance_mesh = nullptr;
    ray.outer = outer;
    ray.instance_depth = outer ? outer->instance_depth + 1 : 0;
    ray.class_bit = mode == 0 ? 1 : mode > 0 ? 2 : 4;
    ray.sees_all = !only_object && (classes_seen_everywhere & ray.class_bit);
    ray.near_limit = -std::numeric_limits<double>::infinity();
    ray.found = false;
    ray.first_hit = false;
    ray.tri = -1;
    ray.distance = std::numeric_limits<double>::infinity();
    ray.b1 = ray.b2 = 0;

    if (mode == 0 && scene) {
        const lvx_frame_c* frame = scene->current();
        const lvx_camera_c* camera = frame && scene->current_camera >= 0 && scene->current_camera < frame->cameras.cnt()
                                         ? frame->cameras[scene->current_camera]
                                         : nullptr;
        float clip_cm = 0;
        if (camera && camera->z_clip(clip_cm)) {
            ray.near_limit = double(clip_cm * float(units_per_cm)) / dot(camera->forward, direction);
            // A segment that ends before the clipping plane counts as blocked.
            if (max_distance > 0 && ray.near_limit > max_distance) {
                blocked = true;
                return false;
            }
        }
    }

    ray_box_range(origin, direction, box_min, box_max, e0, e1);
    if (max_distance >= 0 && max_distance < e1) e1 = max_distance;
    if (min_distance >= 0 && min_distance > e0) e0 = min_distance;
    if (e0 < kd_min_distance) e0 = kd_min_distance;
    return e1 > e0;
}

void lvx_kdtree_c::intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t mode,
                             double min_distance, double max_distance, const lvx_object_c* only_object,
                             const kd_ray_t* outer) const {
    hit.hit = 0;
    query_t ray;
    double e0, e1;
    bool blocked;
    if (!start_query(ray, origin, direction, mode, min_distance, max_distance, only_object, outer, e0, e1, blocked)) {
        if (blocked) hit.hit = 1;
        return;
    }
    ray.hit = &hit;
    traverse(ray, e0, e1);
    // Shells may find surfaces past the range the traversal covered.
    if (ray.found && ray.distance > e1) ray.found = false;
    if (ray.found && ray.tri >= 0) fill_hit(ray);
    else if (!ray.found) hit.hit = 0;
}

bool lvx_kdtree_c::occluded(const double origin[3], const double direction[3], int32_t mode,
                            double max_distance) const {
    // Shells write hit records of their own.
    if (shells_anywhere) {
        ray_hit_t hit;
        intersect(hit, origin, direction, mode, -1.0, max_distance, nullptr);
        return hit.hit != 0;
    }
    query_t ray;
    double e0, e1;
    bool blocked;
    if (!start_query(ray, origin, direction, mode, -1.0, max_distance, nullptr, nullptr, e0, e1, blocked))
        return blocked;
    ray.first_hit = true;
    traverse(ray, e0, e1);
    // Accepted triangles lie inside the walked range.
    return ray.found && ray.distance <= e1;
}
