/*
 * Holds a mesh's vertex and face arrays and derives its box, area and per-vertex tangents from
 * them. Each derivation reads through geometry(), which gives the shell's arrays while a shell
 * exists and the mesh's own otherwise. allocate never frees, so free_data must run before a new
 * allocation.
 */
#include "render/scene/mesh.h"

#include <cmath>
#include <vector>

#include "render/scene/mesh_shell.h"

namespace {

void sub(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void cross(double out[3], const double a[3], const double b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Unit length where that is defined; tiny vectors stay as they are.
void store_direction(double out[3], const double v[3]) {
    const double l = length(v);
    // A vector shorter than 1e-10 is copied as it is, so a vertex that no face uses keeps a zero
    // tangent instead of dividing by zero.
    for (int i = 0; i < 3; ++i) out[i] = l >= 1e-10 ? v[i] / l : v[i];
}

}  // namespace

lvx_mesh_c::lvx_mesh_c(material_c* material, int32_t vertex_count, int32_t face_count) : material(material) {
    allocate(vertex_count, face_count);
}

lvx_mesh_c::~lvx_mesh_c() { free_data(); }

void lvx_mesh_c::allocate(int32_t new_vertex_count, int32_t new_face_count, bool zeroed) {
    // Negative counts become 0, and a count of 0 leaves that pointer as it was.
    vertex_count = new_vertex_count > 0 ? new_vertex_count : 0;
    face_count = new_face_count > 0 ? new_face_count : 0;
    // The trailing () value-initialises the records to zero; without it they hold indeterminate
    // values until written.
    if (vertex_count) vertices = zeroed ? new mesh_vertex_t[size_t(vertex_count)]() : new mesh_vertex_t[size_t(vertex_count)];
    if (face_count) faces = zeroed ? new mesh_face_t[size_t(face_count)]() : new mesh_face_t[size_t(face_count)];
}

void lvx_mesh_c::free_data() {
    free_shell();
    delete[] vertices;
    vertices = nullptr;
    delete[] faces;
    faces = nullptr;
}

void lvx_mesh_c::free_shell() {
    if (!shell) return;
    delete[] shell->vertices;
    delete[] shell->smooth_normals;
    delete[] shell->faces;
    delete[] shell->split_config;
    delete shell;
    shell = nullptr;
}

mesh_geometry_t lvx_mesh_c::geometry() const {
    mesh_vertex_t* v = shell ? shell->vertices : vertices;
    mesh_face_t* f = shell ? shell->faces : faces;
    const int32_t vn = shell ? shell->vertex_count : vertex_count;
    const int32_t fn = shell ? shell->face_count : face_count;
    // Counts drop to 0 where their array is missing, and faces count only when vertices exist too,
    // so face loops never index a null vertex array.
    return {v, v ? vn : 0, f, v && f ? fn : 0};
}

void lvx_mesh_c::compute_area_bbox() {
    const mesh_geometry_t g = geometry();
    bbox.reset();
    double sum = 0;
    for (int32_t f = 0; f < g.face_count; ++f) {
        double p[3][3];
        for (int c = 0; c < 3; ++c) {
            const double* position = g.vertices[g.faces[f].vertex_index[c]].position;
            bbox.add_point(position);
            bbox.finish();
            // Positions scale by 200/8192 here: a leg of 40.96 becomes 1.0, so a right triangle
            // with two such legs sums a cross length of 1 and ends with area 0.5.
            for (int i = 0; i < 3; ++i) p[c][i] = position[i] * 200.0 * (1.0 / 8192.0);
        }
        double e1[3], e2[3], n[3];
        sub(e1, p[1], p[0]);
        sub(e2, p[2], p[1]);
        // (p1-p0) x (p2-p1) equals (p1-p0) x (p2-p0), whose length is twice the triangle's area,
        // hence the halving after the loop.
        cross(n, e1, e2);
        sum += length(n);
    }
    area = sum * 0.5;
}

void lvx_mesh_c::build_tangents() {
    const mesh_geometry_t g = geometry();
    if (!g.vertex_count) return;
    std::vector<double> tu(size_t(g.vertex_count) * 3), tv(size_t(g.vertex_count) * 3);
    for (int32_t f = 0; f < g.face_count; ++f) {
        const mesh_face_t& face = g.faces[f];
        const double* p0 = g.vertices[face.vertex_index[0]].position;
        const double* p1 = g.vertices[face.vertex_index[1]].position;
        const double* p2 = g.vertices[face.vertex_index[2]].position;
        double e1[3], e2[3], n[3];
        sub(e1, p1, p0);
        sub(e2, p2, p0);
        cross(n, e1, e2);
        const double w = length(n);
        const double du1 = face.uv[1][0] - face.uv[0][0], du2 = face.uv[2][0] - face.uv[0][0];
        const double dv1 = face.uv[1][1] - face.uv[0][1], dv2 = face.uv[2][1] - face.uv[0][1];
        for (int c = 0; c < 3; ++c) {
            double* u = &tu[size_t(face.vertex_index[c]) * 3];
            double* v = &tv[size_t(face.vertex_index[c]) * 3];
            for (int i = 0; i < 3; ++i) {
                // Each face adds to all three corners, scaled by w, twice its area. For positions
                // (0,0,0), (40.96,0,0), (0,40.96,0) with uv (0,0), (1,0), (0,1), u gets e1 and v
                // gets e2, which normalise to (1,0,0) and (0,1,0).
                u[i] += (e1[i] * dv2 - e2[i] * dv1) * w;
                v[i] += (e2[i] * du1 - e1[i] * du2) * w;
            }
        }
    }
    for (int32_t i = 0; i < g.vertex_count; ++i) {
        store_direction(g.vertices[i].tangent_u, &tu[size_t(i) * 3]);
        store_direction(g.vertices[i].tangent_v, &tv[size_t(i) * 3]);
    }
}
