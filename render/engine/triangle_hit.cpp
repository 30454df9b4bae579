/*
 * Builds the hit record of a mesh triangle from the face's three corners. The face's edges give
 * the unnormalised geometric normal, and the ray direction against it tells back from front.
 * Texture coordinates, position, tangents and shading normal are interpolated at barycentric (b1,
 * b2). unit_facing then brings both normals to unit length and negates them on a back hit, so each
 * points back toward where the ray came from.
 */
#include "render/engine/triangle_hit.h"

#include <cmath>

#include "render/engine/kdtree_walk.h"
#include "render/scene/mesh.h"

namespace {

using kd_walk::cross;
using kd_walk::dot;
using kd_walk::tiny;

// Unit length where it has a length, negated when flip.
void unit_facing(double v[3], bool flip) {
    const double length = std::sqrt(dot(v, v));
    // A vector shorter than tiny keeps its length (scale 1) rather than being divided by nearly
    // zero, but it is still negated when flip is set.
    const double scale = (length >= tiny ? 1.0 / length : 1.0) * (flip ? -1.0 : 1.0);
    for (int32_t i = 0; i < 3; ++i) v[i] *= scale;
}

}  // namespace

void fill_triangle_hit(ray_hit_t& hit, const lvx_mesh_c& mesh, int32_t face_index, double b1, double b2,
                       double distance, const double direction[3]) {
    const mesh_geometry_t g = mesh.geometry();
    const mesh_face_t& face = g.faces[face_index];
    const mesh_vertex_t& v0 = g.vertices[face.vertex_index[0]];
    const mesh_vertex_t& v1 = g.vertices[face.vertex_index[1]];
    const mesh_vertex_t& v2 = g.vertices[face.vertex_index[2]];
    double e1[3], e2[3];
    for (int32_t a = 0; a < 3; ++a) {
        e1[a] = v1.position[a] - v0.position[a];
        e2[a] = v2.position[a] - v0.position[a];
    }
    double* n = hit.geometric_normal;
    cross(n, e1, e2);
    // Decided once, from the raw cross product before either normal is touched; a positive dot
    // means the face's normal points along the ray. Both normals flip on this same flag, so the
    // shading normal follows the triangle's winding, not its own direction.
    const bool back = dot(n, direction) > 0;
    hit.hit = 1;
    hit.mesh = &mesh;
    hit.instance_mesh = nullptr;
    hit.owner = nullptr;
    hit.face = face_index;
    hit.distance = distance;
    interpolate_corners(hit.uv, face.uv[0], face.uv[1], face.uv[2], 2, b1, b2);
    interpolate_corners(hit.position, v0.position, v1.position, v2.position, 3, b1, b2);
    interpolate_corners(hit.tangent_u, v0.tangent_u, v1.tangent_u, v2.tangent_u, 3, b1, b2);
    interpolate_corners(hit.tangent_v, v0.tangent_v, v1.tangent_v, v2.tangent_v, 3, b1, b2);
    interpolate_corners(hit.normal, face.normal[0], face.normal[1], face.normal[2], 3, b1, b2);
    unit_facing(hit.normal, back);
    hit.back_face = back;
    unit_facing(n, back);
}
