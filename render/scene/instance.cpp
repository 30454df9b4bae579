// Instance boxes: an instancing object's meshes stand in the scene tree as
// a box around the source object, moved to the instance's pivot. A ray
// that meets a box is carried into the source's placement and the tree is
// asked again for the source alone.

#include <cmath>
#include <cstring>

#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/shell.h"

namespace {

constexpr double tiny = 1e-10;

void identity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1 : 0;
}

void translation(double m[16], const double p[3], double sign) {
    identity(m);
    for (int i = 0; i < 3; ++i) m[4 * i + 3] = sign * p[i];
}

// The rows X, Y, Z of the object's axes, Z = X x Y made unit.
void axes(double m[16], const lvx_object_c& object) {
    identity(m);
    const double* X = object.X;
    const double* Y = object.Y;
    double Z[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2], X[0] * Y[1] - X[1] * Y[0]};
    const double l = std::sqrt(Z[0] * Z[0] + Z[1] * Z[1] + Z[2] * Z[2]);
    if (l >= tiny)
        for (double& z : Z) z /= l;
    for (int i = 0; i < 3; ++i) {
        m[i] = X[i];
        m[4 + i] = Y[i];
        m[8 + i] = Z[i];
    }
}

// R(a)^T x R(b): carries vectors of b's placement into a's.
void between(double m[16], const lvx_object_c& a, const lvx_object_c& b) {
    double r[16];
    axes(m, a);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) std::swap(m[4 * i + j], m[4 * j + i]);
    axes(r, b);
    mat4d_multiply(m, r);
}

void map_point(double out[3], const double m[16], const double p[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

void map_vector(double out[3], const double m[16], const double v[3]) {
    double t[3];
    for (int r = 0; r < 3; ++r) t[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2];
    std::memcpy(out, t, sizeof t);
}

void make_unit(double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l >= tiny)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

constexpr int32_t box_faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                      {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};

}  // namespace

void mat4d_multiply(double a[16], const double b[16]) {
    double out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = s;
        }
    std::memcpy(a, out, sizeof out);
}

void lvx_mesh_c::build_instance_box(const lvx_object_c* source) {
    free_shell();
    shell = new mesh_shell_t{};
    shell->type = SHELL_TYPE_INSTANCE;
    shell->instance = const_cast<lvx_object_c*>(source);
    const lvx_object_c& owner = *object;
    between(shell->vec_to_instance, owner, *source);
    between(shell->dir_to_source, *source, owner);
    double t[16];
    translation(shell->to_source, source->O, 1);
    mat4d_multiply(shell->to_source, shell->dir_to_source);
    translation(t, owner.O, -1);
    mat4d_multiply(shell->to_source, t);
    translation(shell->to_instance, owner.O, 1);
    mat4d_multiply(shell->to_instance, shell->vec_to_instance);
    translation(t, source->O, -1);
    mat4d_multiply(shell->to_instance, t);

    // The source's box, widened to its render-time geometry where that is
    // built already (a displaced source reaches past its own faces).
    lvx_bbox_c bounds = source->bbox;
    for (list_node_t* node = source->meshes.first; node; node = node->next) {
        const mesh_geometry_t g = (*static_cast<lvx_mesh_c**>(node->data))->geometry();
        for (int32_t f = 0; f < g.face_count; ++f)
            for (int32_t c = 0; c < 3; ++c) {
                bounds.add_point(g.vertices[g.faces[f].vertex_index[c]].position);
                bounds.finish();
            }
    }
    const double* lo = bounds.min;
    const double* hi = bounds.max;
    shell->vertex_count = 8;
    shell->vertices = new mesh_vertex_t[8]();
    for (int32_t k = 0; k < 8; ++k) {
        const double corner[3] = {(k == 1 || k == 2 || k == 5 || k == 6) ? hi[0] : lo[0],
                                  (k == 2 || k == 3 || k == 6 || k == 7) ? hi[1] : lo[1], k >= 4 ? hi[2] : lo[2]};
        map_point(shell->vertices[k].position, shell->to_instance, corner);
    }
    // A source without faces shows nothing: its box has none either.
    shell->face_count = bounds.empty ? 0 : 12;
    shell->faces = new mesh_face_t[12]();
    for (int32_t f = 0; f < 12; ++f)
        for (int32_t c = 0; c < 3; ++c) shell->faces[f].vertex_index[c] = box_faces[f][c];
    for (int i = 0; i < 3; ++i) {
        shell->box_min[i] = lo[i] - kd_root_padding;
        shell->box_max[i] = hi[i] + kd_root_padding;
    }
}

void lvx_mesh_c::intersect_instance(kd_ray_t& ray) const {
    if (ray.last_instance_mesh == this) return;
    ray.last_instance_mesh = this;
    const lvx_object_c* source = shell->instance;
    // Instances of instances are followed, but never round a cycle (A shows
    // B, B shows A) and never deeper than the limit.
    if (ray.instance_depth >= instance_depth_limit) return;
    for (const kd_ray_t* q = ray.outer; q; q = q->outer)
        if (q->last_instance_mesh && q->last_instance_mesh->shell &&
            q->last_instance_mesh->shell->instance == source)
            return;
    const lvx_kdtree_c* tree = source->scene ? source->scene->kdtree : nullptr;
    if (!tree) return;

    double o[3], d[3];
    map_point(o, shell->to_source, ray.origin);
    map_vector(d, shell->dir_to_source, ray.direction);
    double e0, e1;
    ray_box_range(o, d, shell->box_min, shell->box_max, e0, e1);
    if (ray.max_distance >= 0 && ray.max_distance < e1) e1 = ray.max_distance;
    // A negative end would read as no limit.
    if (!(e1 > e0) || e1 < 0) return;

    ray_hit_t local;
    tree->intersect(local, o, d, ray.mode, e0, e1, source, &ray);
    // Blocked by the camera's clipping plane, which holds no surface.
    if (!local.hit || !local.mesh) return;
    if (ray.found && ray.distance <= local.distance) return;

    ray_hit_t& hit = *ray.hit;
    hit = local;
    hit.instance_mesh = this;
    hit.owner = object;
    for (int i = 0; i < 3; ++i) hit.position[i] = ray.origin[i] + ray.direction[i] * hit.distance;
    map_vector(hit.tangent_u, shell->vec_to_instance, hit.tangent_u);
    map_vector(hit.tangent_v, shell->vec_to_instance, hit.tangent_v);
    map_vector(hit.normal, shell->vec_to_instance, hit.normal);
    map_vector(hit.geometric_normal, shell->vec_to_instance, hit.geometric_normal);
    make_unit(hit.normal);
    make_unit(hit.geometric_normal);
    ray.found = true;
    ray.distance = hit.distance;
}
