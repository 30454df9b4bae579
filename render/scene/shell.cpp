/*
 * Builds and traces displacement shells. build_displacement_shell offsets every vertex inward and
 * outward along angle-weighted smooth normals. It picks one prism split per face through
 * shell_split_configurations and emits twelve triangles per base face: three tetrahedra of four
 * facets each, stored at index 12 * face + 4 * tetrahedron + facet. intersect_displacement decodes
 * that index and clips the ray to the tetrahedron. It carries the clipped segment into texture
 * space (u, v, height), lets the heightfield find the hit there, and maps tangents and normals
 * back into the world. The ray's shell_mesh, shell_face and shell_tetra fields are shared state
 * recording the tetrahedron last traced.
 */
#include "render/scene/shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/intersect.h"
#include "foundation/mat4.h"
#include "foundation/trace.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/engine/warp.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/scene/custom_map.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"

// Row 0 stays empty, since shell_split_configurations only leaves configurations 1 to 6 in place.
const uint8_t shell_tetrahedra[7][3][4] = {
    {},
    {{0, 1, 2, 4}, {0, 4, 2, 5}, {0, 4, 5, 3}},
    {{0, 1, 2, 5}, {0, 1, 5, 3}, {3, 1, 5, 4}},
    {{0, 1, 2, 5}, {0, 1, 5, 4}, {0, 4, 5, 3}},
    {{0, 1, 2, 3}, {3, 1, 2, 4}, {3, 4, 2, 5}},
    {{0, 1, 2, 4}, {0, 4, 2, 3}, {3, 4, 2, 5}},
    {{0, 1, 2, 3}, {3, 1, 2, 5}, {3, 1, 5, 4}},
};

// Each facet leaves out one position of the tetrahedron: 3, 2, 0 and 1 in turn.
const uint8_t shell_facets[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};

namespace {

// Below this value a length, a determinant or a distance interval counts as zero.
constexpr double tiny = 1e-10;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(double out[3], const double a[3], const double b[3]) {
    // The components go into temporaries first, so out may be the same array as a or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

void sub(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// Unit length where that is defined; tiny vectors stay as they are.
void make_unit(double v[3]) {
    const double l = std::sqrt(dot(v, v));
    if (l >= tiny)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

// 1 / sqrt(x) by the bit-pattern estimate and one Newton step.
double fast_inverse_sqrt(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5FE6EC85E7DE30DAull - (bits >> 1);
    double y;
    std::memcpy(&y, &bits, sizeof y);
    // The single Newton step refines the bit estimate, so the result is close to, but not exactly,
    // 1 / sqrt(x).
    return y * (1.5 - 0.5 * x * y * y);
}

void fast_normalise(double v[3]) {
    const double x = dot(v, v);
    // A zero vector is left unchanged rather than scaled by the estimate for 1 / sqrt(0).
    if (x <= 0) return;
    const double y = fast_inverse_sqrt(x);
    for (int i = 0; i < 3; ++i) v[i] *= y;
}

// The inverse of the 3 x 3 matrix whose columns are a, b, c (as the upper
// left of a 4 x 4 one with last row 0 0 0 1); the identity when singular.
void invert_columns(double inverse[16], const double a[3], const double b[3], const double c[3]) {
    // Row r holds component r of a, b and c, so in row-major order the three vectors stand as
    // columns, and the fourth row and column are those of the identity.
    for (int r = 0; r < 4; ++r) {
        inverse[4 * r + 0] = r < 3 ? a[r] : 0;
        inverse[4 * r + 1] = r < 3 ? b[r] : 0;
        inverse[4 * r + 2] = r < 3 ? c[r] : 0;
        inverse[4 * r + 3] = r == 3 ? 1 : 0;
    }
    // When mat4d_invert fails, entries 0, 5, 10 and 15 form the diagonal, giving the identity.
    if (!mat4d_invert(inverse))
        for (int i = 0; i < 16; ++i) inverse[i] = i % 5 == 0 ? 1 : 0;
}

void apply3(double out[3], const double m[16], const double v[3]) {
    // Only the upper-left 3 x 3 part is used, so any translation column is ignored.
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2];
}

const lvx_map_c* displacement_map(const material_c* material) {
    if (!material) return nullptr;
    const pvalue_c* row = material->blocks[MATERIAL_BLOCK_DISPLACEMENT].value(DISPLACEMENT_MAP);
    // The custom payload is cast only when its handler is custom_map; a row with any other handler
    // yields null.
    return row && row->custom == &custom_map ? static_cast<const lvx_map_c*>(row->custom_data) : nullptr;
}

// The heightfield's mapping of map values to heights.
float to_height(float x) { return (x * 253.0f + 1.0f) / 255.0f; }

}  // namespace

// Split configurations: one bit per edge, the bits of the two faces on a
// shared edge differing so that both prisms cut the side quad alike.
// Passes flip disagreeing bits; a face left with a cyclic configuration (0
// or 7) throws itself and its neighbours to random ones. Should the passes
// not settle, every edge is cut from the inner offset of its lower vertex
// index to the outer offset of its higher one, which agrees across every
// consistently oriented edge and can never be cyclic.
bool shell_split_configurations(const lvx_mesh_c& mesh, uint8_t* config, int32_t pass_limit, trace_c* trace) {
    const int32_t v_count = mesh.vertex_count, f_count = mesh.face_count;
    const mesh_face_t* faces = mesh.faces;
    // Per vertex the entries 3 face + corner that use it, in face order.
    std::vector<int32_t> start(size_t(v_count) + 1, 0), entries(size_t(f_count) * 3);
    // start[v + 1] first counts the corners that use v, and the prefix sum below turns the counts
    // into offsets, so v's entries lie in [start[v], start[v + 1]). For example, counts of 2 and 3
    // for vertices 0 and 1 give offsets 0, 2, 5.
    for (int32_t f = 0; f < f_count; ++f)
        for (int32_t c = 0; c < 3; ++c) ++start[size_t(faces[f].vertex_index[c]) + 1];
    for (int32_t v = 0; v < v_count; ++v) start[size_t(v) + 1] += start[size_t(v)];
    {
        // fill is a copy of the offsets used as write cursors, so start stays intact; since faces
        // are visited in order, each vertex's entries end up in face order.
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (int32_t f = 0; f < f_count; ++f)
            for (int32_t c = 0; c < 3; ++c) entries[size_t(fill[size_t(faces[f].vertex_index[c])]++)] = 3 * f + c;
    }
    // Neighbour face and its edge index across each edge, -1 for none.
    std::vector<int32_t> neighbour(size_t(f_count) * 3, -1), neighbour_edge(size_t(f_count) * 3, 0);
    for (int32_t j = 0; j < f_count; ++j)
        for (int32_t k = 0; k < 3; ++k) {
            // Edge k of face j runs from corner k to corner k + 1. A face u is its neighbour when
            // it appears among a's entries and also among b's. The first such face wins, so on an
            // edge shared by more than two faces only one is recorded.
            const int32_t a = faces[j].vertex_index[k], b = faces[j].vertex_index[(k + 1) % 3];
            bool found = false;
            for (int32_t x = start[size_t(a)]; x < start[size_t(a) + 1] && !found; ++x) {
                const int32_t u = entries[size_t(x)] / 3;
                if (u == j) continue;
                for (int32_t y = start[size_t(b)]; y < start[size_t(b) + 1]; ++y)
                    if (entries[size_t(y)] / 3 == u) {
                        neighbour[size_t(j) * 3 + size_t(k)] = u;
                        // entries[y] % 3 is the corner of b in u; on a consistently oriented mesh
                        // u runs this edge from b to a, so that corner is also u's edge index.
                        neighbour_edge[size_t(j) * 3 + size_t(k)] = entries[size_t(y)] % 3;
                        found = true;
                        break;
                    }
            }
        }

    // Every face starts at 2, only the bit of edge 1 set; the passes then flip bits until each
    // shared edge carries differing bits.
    std::fill(config, config + f_count, uint8_t(2));
    uint64_t seed = 246;
    // A multiplicative generator from a fixed seed, so the thrown configurations repeat from run
    // to run; % 6 + 1 keeps them in 1..6, never 0 or 7.
    auto throw_config = [&]() {
        seed *= 62089911ull;
        return uint8_t((seed % 4294967295ull) % 6 + 1);
    };
    bool changed = true;
    int32_t passes = 0;
    while (changed && passes < pass_limit) {
        changed = false;
        ++passes;
        for (int32_t j = 0; j < f_count; ++j) {
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t n = neighbour[size_t(j) * 3 + size_t(k)];
                if (n < 0) continue;
                const int32_t e = neighbour_edge[size_t(j) * 3 + size_t(k)];
                // The neighbour walks the shared edge in the opposite direction, so the same
                // diagonal shows up as opposite bits. Equal bits therefore mean the two prisms cut
                // the side quad differently. Flipping j's bit settles this edge but may unsettle
                // j's other edges for later visits.
                if (((config[j] >> k) & 1) == ((config[n] >> e) & 1)) {
                    config[j] = uint8_t(config[j] ^ (1 << k));
                    changed = true;
                }
            }
            if (config[j] == 0 || config[j] == 7) {
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t n = neighbour[size_t(j) * 3 + size_t(k)];
                    // The neighbours are rethrown as well as j itself, and the pass counts as
                    // changed.
                    if (n >= 0) config[n] = throw_config();
                }
                config[j] = throw_config();
                changed = true;
            }
        }
    }
    // True only when a full pass flipped and rethrew nothing, which means every face holds a
    // configuration from 1 to 6.
    if (!changed) return true;
    if (trace)
        trace->printf("[Y]Displacement: prism splits still changing after %d passes; cut by vertex order instead",
                      passes);
    for (int32_t j = 0; j < f_count; ++j) {
        const int32_t* v = faces[j].vertex_index;
        uint8_t c = 0;
        for (int32_t k = 0; k < 3; ++k)
            if (v[k] < v[(k + 1) % 3]) c = uint8_t(c | (1 << k));
        config[j] = c == 0 || c == 7 ? 2 : c;  // only a face with one vertex thrice
    }
    return false;
}


float displacement_scale(int32_t scale) {
    // Code 1 gives ten times the default factor and code 2 a thousand times; every other code, 0
    // included, gives the default.
    switch (scale) {
    case 1: return 0.4096f;
    case 2: return 40.96f;
    default: return 0.04096f;
    }
}

bool ray_tetrahedron_range(const double* const p[4], const double origin[3], const double direction[3],
                           double& entry, double& exit) {
    static constexpr int facets[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    // The infinite starting values let the first crossed facet set both ends. With only one facet
    // crossed, entry equals exit, which intersect_displacement rejects as an empty interval.
    bool any = false;
    entry = std::numeric_limits<double>::infinity();
    exit = -std::numeric_limits<double>::infinity();
    for (const auto& f : facets) {
        double t, u, v;
        if (!ray_triangle_hit_d(origin, direction, p[f[0]], p[f[1]], p[f[2]], t, u, v)) continue;
        any = true;
        entry = std::min(entry, t);
        exit = std::max(exit, t);
    }
    return any;
}

void lvx_mesh_c::build_shell(const lvx_object_c* instanced, trace_c* trace) {
    // An instanced object gets an instance box instead of a displacement shell.
    if (instanced) build_instance_box(instanced);
    else build_displacement_shell(trace);
}

void lvx_mesh_c::build_displacement_shell(trace_c* trace) {
    const lvx_map_c* map = displacement_map(material);
    if (!map || !map->active() || !vertices || !faces || !vertex_count || !face_count) return;
    // The material prepares its heightfield before meshes build shells;
    // without one the mesh renders its own faces.
    if (!material->heightfield) {
        if (trace) trace->printf("[Y]Displacement: material without a heightfield; the mesh is not displaced");
        return;
    }
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    // Shell face indices reach 12 * F and vertex indices 2 * V, both as int32; for example, F
    // above 178956970 would overflow 12 * F.
    if (face_count > most / 12 || vertex_count > most / 2) {
        if (trace) trace->printf("[Y]Displacement: mesh too large to displace (%d faces)", face_count);
        return;
    }
    free_shell();
    shell = new mesh_shell_t{};
    shell->type = SHELL_TYPE_DISPLACEMENT;
    const int32_t V = vertex_count, F = face_count;

    // Angle-weighted smooth normals of the base mesh.
    shell->smooth_normals = new double[size_t(V) * 3]();
    double* smooth = shell->smooth_normals;
    // Each corner adds its unit normal weighted by the corner's angle. A zero-length edge skips
    // its division and leaves c at 0, so that corner weighs pi / 2.
    for (int32_t f = 0; f < F; ++f) {
        const mesh_face_t& face = faces[f];
        for (int32_t k = 0; k < 3; ++k) {
            const double* p = vertices[face.vertex_index[k]].position;
            double ea[3], eb[3];
            sub(ea, vertices[face.vertex_index[(k + 1) % 3]].position, p);
            sub(eb, vertices[face.vertex_index[(k + 2) % 3]].position, p);
            double c = dot(ea, eb);
            const double la = std::sqrt(dot(ea, ea)), lb = std::sqrt(dot(eb, eb));
            if (la > tiny) c /= la;
            if (lb > tiny) c /= lb;
            // Rounding can push c slightly beyond [-1, 1], where acos is undefined, so it is
            // clamped to 0 or pi.
            const double angle = c > 1 ? 0.0 : c < -1 ? double(3.14159265358979f) : std::acos(c);
            const double* n = face.normal[k];
            const double ln = std::sqrt(dot(n, n));
            if (ln < tiny) continue;  // a corner without a normal adds no direction
            double* s = smooth + size_t(face.vertex_index[k]) * 3;
            for (int i = 0; i < 3; ++i) s[i] += n[i] / ln * angle;
        }
    }
    // A vertex whose corners had no usable normals keeps a zero sum, so its inner and outer copies
    // stay at the base position.
    for (int32_t v = 0; v < V; ++v) make_unit(smooth + size_t(v) * 3);

    shell->split_config = new uint8_t[size_t(F)];
    // The result is not needed here: both the settled and the vertex-order configurations lie in
    // 1..6.
    shell_split_configurations(*this, shell->split_config, shell_split_pass_limit, trace);

    const pblock_c& rows = material->blocks[MATERIAL_BLOCK_DISPLACEMENT];
    const float m = float(rows.get_int(DISPLACEMENT_MIDPOINT)) / 100.0f;
    const float height = rows.get_float(DISPLACEMENT_HEIGHT);
    const float scale = displacement_scale(rows.get_int(DISPLACEMENT_SCALE));
    // The midpoint percentage splits the total height between the two sides. For example, midpoint
    // 50, height 2 and scale code 0 give inner -0.04096 and outer +0.04096.
    const float inner = -m * height * scale;
    const float outer = (1.0f - m) * height * scale;
    // The first V entries are inner copies and the next V outer ones, so the outer copy of vertex
    // v is V + v, matching prism corners 3..5.
    shell->vertex_count = 2 * V;
    shell->vertices = new mesh_vertex_t[size_t(V) * 2];
    for (int32_t v = 0; v < V; ++v) {
        mesh_vertex_t& in = shell->vertices[v];
        mesh_vertex_t& out = shell->vertices[V + v];
        in = vertices[v];
        out = vertices[v];
        for (int i = 0; i < 3; ++i) {
            in.position[i] += smooth[size_t(v) * 3 + size_t(i)] * inner;
            out.position[i] += smooth[size_t(v) * 3 + size_t(i)] * outer;
        }
    }

    // Each base face j owns twelve faces, three tetrahedra of four facets, at index 12j + 4t + k;
    // intersect_displacement decodes the same layout.
    shell->face_count = 12 * F;
    shell->faces = new mesh_face_t[size_t(F) * 12]();
    for (int32_t j = 0; j < F; ++j) {
        const mesh_face_t& base = faces[j];
        const int32_t prism[6] = {base.vertex_index[0],     base.vertex_index[1],     base.vertex_index[2],
                                  V + base.vertex_index[0], V + base.vertex_index[1], V + base.vertex_index[2]};
        const uint8_t(&tetra)[3][4] = shell_tetrahedra[shell->split_config[j]];
        for (int32_t t = 0; t < 3; ++t)
            for (int32_t k = 0; k < 4; ++k) {
                mesh_face_t& face = shell->faces[12 * j + 4 * t + k];
                for (int32_t c = 0; c < 3; ++c) {
                    // corner % 3 maps a prism corner to its base corner, so the inner and outer
                    // copies of a corner share its uv.
                    const int32_t corner = tetra[t][shell_facets[k][c]];
                    face.vertex_index[c] = prism[corner];
                    face.uv[c][0] = base.uv[corner % 3][0];
                    face.uv[c][1] = base.uv[corner % 3][1];
                }
                // Each facet's normal comes from its own winding and is copied to all three of its
                // corners, so the facets are flat.
                double e1[3], e2[3], n[3];
                const double* p0 = shell->vertices[face.vertex_index[0]].position;
                sub(e1, shell->vertices[face.vertex_index[1]].position, p0);
                sub(e2, shell->vertices[face.vertex_index[2]].position, p0);
                cross(n, e1, e2);
                make_unit(n);
                for (auto& normal : face.normal) std::copy(n, n + 3, normal);
            }
    }

    // The shell keeps a raw pointer, so the material's heightfield must outlive the shell.
    shell->heightfield = material->heightfield.get();
    shell->map = map;
    // The water level is divided by the height, mapped like a map value and clamped to [0, 1];
    // when the row is off, water_level keeps its constructed value.
    if (rows.get_int(DISPLACEMENT_USE_WATER_LEVEL)) {
        const float w = to_height(rows.get_float(DISPLACEMENT_WATER_LEVEL) / height);
        shell->water_level = std::clamp(w, 0.0f, 1.0f);
    }
    const int32_t side = std::max(map->submap->get_width(), map->submap->get_height());
    // The step is one texel of the map's larger side; for example, a 512 x 256 map gives 1/512.
    // The max guards against a zero-sized map.
    shell->slope_step = 1.0f / float(std::max(side, 1));
    shell->details = rows.get_int(DISPLACEMENT_DETAILS);
}

void lvx_mesh_c::intersect_shell(int32_t face, kd_ray_t& ray) const {
    if (shell->type == SHELL_TYPE_INSTANCE) intersect_instance(ray);
    else intersect_displacement(face, ray);
}

void lvx_mesh_c::intersect_displacement(int32_t a, kd_ray_t& ray) const {
    // For example, a = 29 decodes to base face 2 and tetrahedron 5 / 4 = 1.
    const int32_t f = a / 12, t = (a % 12) / 4;
    // A ray can reach up to four facets of the same tetrahedron, and this memo traces it once.
    // Only the last tetrahedron is remembered.
    if (ray.shell_mesh == this && ray.shell_face == f && ray.shell_tetra == t) return;
    ray.shell_mesh = this;
    ray.shell_face = f;
    ray.shell_tetra = t;

    const mesh_face_t& base = faces[f];
    const uint8_t* tetra = shell_tetrahedra[shell->split_config[f]][t];
    const double* P[4];
    double T[4][3];  // texture space (u, v, height)
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t corner = tetra[k];
        const int32_t base_vertex = base.vertex_index[corner % 3];
        // Corners below 3 are inner copies at the base index and have height 0; the others are
        // outer copies at vertex_count plus the index and have height 1.
        P[k] = shell->vertices[corner < 3 ? base_vertex : vertex_count + base_vertex].position;
        T[k][0] = base.uv[corner % 3][0];
        T[k][1] = base.uv[corner % 3][1];
        T[k][2] = corner < 3 ? 0.0 : 1.0;
    }
    double e0, e1;
    if (!ray_tetrahedron_range(P, ray.origin, ray.direction, e0, e1)) return;
    // A negative max_distance means unbounded. e0 is raised to kd_min_distance so that points at
    // or behind the origin are skipped.
    if (ray.max_distance >= 0) e1 = std::min(e1, ray.max_distance);
    e0 = std::max(e0, kd_min_distance);
    if (e1 - e0 < tiny) return;

    double d1[3], d2[3], d3[3], to_tetra[16];
    sub(d1, P[1], P[0]);
    sub(d2, P[2], P[0]);
    sub(d3, P[3], P[0]);
    // to_tetra turns an offset from P[0] into the barycentric weights of P[1..3]; b0 completes
    // them to 1.
    invert_columns(to_tetra, d1, d2, d3);
    // The texture-space point of world point x.
    auto texture_point = [&](double out[3], double s) {
        double x[3], b[3];
        for (int i = 0; i < 3; ++i) x[i] = ray.origin[i] + ray.direction[i] * s - P[0][i];
        apply3(b, to_tetra, x);
        const double b0 = 1 - b[0] - b[1] - b[2];
        for (int i = 0; i < 3; ++i) out[i] = b0 * T[0][i] + b[0] * T[1][i] + b[1] * T[2][i] + b[2] * T[3][i];
    };
    double E[3], X[3], G[3];
    texture_point(E, e0);
    texture_point(X, e1);
    sub(G, X, E);
    if (std::sqrt(dot(G, G)) < tiny) return;

    const float w = shell->water_level;
    ray_hit_t local;
    // local.distance is a fraction of the texture segment, so it scales the world interval. For
    // example, e0 = 2, e1 = 6 and 0.25 give tw = 3.
    shell->heightfield->intersect_periodic(local, E, G, &w);
    if (!local.hit) return;
    const double tw = e0 + (e1 - e0) * local.distance;
    // Only a hit nearer than the ray's current one replaces it.
    if (ray.found && ray.distance <= tw) return;

    ray_hit_t& hit = *ray.hit;
    hit = local;
    hit.hit = 1;
    hit.distance = tw;
    hit.mesh = this;
    hit.instance_mesh = nullptr;
    hit.owner = nullptr;
    hit.face = a;
    for (int i = 0; i < 3; ++i) hit.position[i] = ray.origin[i] + ray.direction[i] * tw;
    ray.found = true;
    ray.distance = tw;

    // Texture-space vectors into the world.
    double t1[3], t2[3], t3[3], to_world[16];
    sub(t1, T[1], T[0]);
    sub(t2, T[2], T[0]);
    sub(t3, T[3], T[0]);
    // The inverse of the texture edges expresses a texture vector in those edges; world applies
    // the same coefficients to the world edges d1..d3.
    invert_columns(to_world, t1, t2, t3);
    auto world = [&](double out[3], const double g[3]) {
        double c[3];
        apply3(c, to_world, g);
        for (int i = 0; i < 3; ++i) out[i] = d1[i] * c[0] + d2[i] * c[1] + d3[i] * c[2];
    };

    double edge_u[3], edge_v[3];
    world(edge_u, local.tangent_u);
    world(edge_v, local.tangent_v);
    cross(hit.geometric_normal, edge_u, edge_v);
    make_unit(hit.geometric_normal);
    // The hit counts as a back face when the geometric normal points along the ray.
    hit.back_face = dot(hit.geometric_normal, ray.direction) > 0;

    // Slopes of the map next to the hit.
    const double d = shell->slope_step;
    const double uv0[2] = {hit.uv[0], hit.uv[1]};
    const double uv_v[2] = {hit.uv[0], hit.uv[1] + d};
    const double uv_u[2] = {hit.uv[0] + d, hit.uv[1]};
    // Forward differences one texel away in u and v, mapped to heights like the heightfield.
    const double h0 = to_height(shell->map->sample_scalar(nullptr, nullptr, nullptr, uv0));
    const double hv = to_height(shell->map->sample_scalar(nullptr, nullptr, nullptr, uv_v));
    const double hu = to_height(shell->map->sample_scalar(nullptr, nullptr, nullptr, uv_u));
    const double slope_u[3] = {0, d, hv - h0};
    const double slope_v[3] = {d, 0, hu - h0};
    world(hit.tangent_u, slope_u);
    world(hit.tangent_v, slope_v);
    double* normal = hit.normal;
    // Mode 1 interpolates the heightfield's vertex normals, using the first two entries of
    // local.normal as weights. Mode 2 crosses the sampled slopes. Any other mode keeps the
    // geometric normal.
    if (shell->details == 1) {
        double n[3][3];
        for (int32_t k = 0; k < 3; ++k) shell->heightfield->heightfield_vertex_normal(n[k], local.face, k);
        const double b1 = local.normal[0], b2 = local.normal[1];
        double smooth[3], a[3], b[3], wa[3], wb[3];
        for (int i = 0; i < 3; ++i) smooth[i] = n[0][i] + (n[1][i] - n[0][i]) * b1 + (n[2][i] - n[0][i]) * b2;
        // Normals do not map like vectors under a non-uniform linear map, so two perpendicular
        // tangents are mapped and crossed instead.
        orthonormal_basis(smooth, a, b);
        world(wa, a);
        world(wb, b);
        cross(normal, wa, wb);
        make_unit(normal);
    } else if (shell->details == 2) {
        cross(normal, hit.tangent_u, hit.tangent_v);
        make_unit(normal);
    } else {
        std::copy(hit.geometric_normal, hit.geometric_normal + 3, normal);
    }

    // Into the frame of the smooth base surface.
    const double* U0 = base.uv[0];
    // These solve hit.uv = U0 + alpha * (U1 - U0) + beta * (U2 - U0). When the base uvs are
    // degenerate, alpha and beta fall back to the raw offsets du and dv.
    const double m00 = base.uv[1][0] - U0[0], m01 = base.uv[2][0] - U0[0];
    const double m10 = base.uv[1][1] - U0[1], m11 = base.uv[2][1] - U0[1];
    const double det = m00 * m11 - m01 * m10;
    const double du = hit.uv[0] - U0[0], dv = hit.uv[1] - U0[1];
    double alpha = du, beta = dv;
    if (std::fabs(det) >= tiny) {
        alpha = (m11 * du - m01 * dv) / det;
        beta = (-m10 * du + m00 * dv) / det;
    }
    const double* Q0 = vertices[base.vertex_index[0]].position;
    const double* Q1 = vertices[base.vertex_index[1]].position;
    const double* Q2 = vertices[base.vertex_index[2]].position;
    double q1[3], q2[3], nf[3], b1[3], b2[3], ns[3];
    sub(q1, Q1, Q0);
    sub(q2, Q2, Q1);
    cross(nf, q1, q2);
    fast_normalise(nf);
    orthonormal_basis(nf, b1, b2);
    // The normal is expressed in the flat facet frame (b1, b2, nf) and rebuilt with nf replaced by
    // the interpolated base normal, so the detail follows the smooth shading. b1 and b2 are not
    // made orthogonal to ns, hence the final make_unit.
    const double c1 = dot(normal, b1), c2 = dot(normal, b2), c3 = dot(normal, nf);
    for (int i = 0; i < 3; ++i)
        ns[i] = base.normal[0][i] + (base.normal[1][i] - base.normal[0][i]) * alpha +
                (base.normal[2][i] - base.normal[0][i]) * beta;
    fast_normalise(ns);
    for (int i = 0; i < 3; ++i) normal[i] = c1 * b1[i] + c2 * b2[i] + c3 * ns[i];
    make_unit(normal);

    // Both normals are flipped on a back face so that they face the incoming ray.
    if (hit.back_face)
        for (int i = 0; i < 3; ++i) {
            normal[i] = -normal[i];
            hit.geometric_normal[i] = -hit.geometric_normal[i];
        }
}
