/*
 * Benchmarks the kd-tree's build and its ray queries on a synthetic scene of terrain and spheres.
 * make_scene_mesh fills a bench_mesh_t, and render_scene_t copies it into the renderer's own scene
 * so that build_scene can read it. kdtree_build times repeated builds and reports their SAH cost
 * and a digest of the resulting tree. kdtree_versus_embree builds one tree, reports its memory and
 * leaf shape, and times intersect over the camera and random ray sets. When LVX_BENCH_EMBREE is
 * set, embree_device_t and embree_scene_t build the same mesh in Embree, so that build times,
 * trace rates and per-ray agreement can be compared.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/cpu.h"
#include "foundation/trace.h"
#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/engine/triangle_hit.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

#if LVX_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

// Scenes for the tree: a bumpy terrain 4096 units across (half the
// triangles) with spheres of many sizes lying on it (the other half), and
// two sets of a million rays: a pinhole camera's primary rays and random
// rays from anywhere above the terrain.

namespace {

// The terrain covers 0 .. scene_size in x and y; the camera placement and the random ray origins
// are both derived from this value.
constexpr double scene_size = 4096;
// camera_rays produces a 1000 by 1000 image, which is exactly this many rays; random_rays sizes
// its vector to match.
constexpr int32_t ray_count = 1000000;

// A plain triangle list that both the renderer copy and the Embree upload read. Each index is a
// vertex number, that is, a position offset divided by 3.
struct bench_mesh_t {
    std::vector<float> positions;  // 3 per vertex
    std::vector<uint32_t> indices;  // 3 per face
};

// Two waves with amplitudes 60 and 12, so heights always stay within ±72. The grid, the sphere
// seating and the random ray origins all call this same function.
double terrain_height(double x, double y) {
    return 60 * std::sin(x * 0.004) * std::cos(y * 0.003) + 12 * std::sin(x * 0.031 + y * 0.017);
}

// Octahedron split `levels` times and pushed onto the sphere: 8 * 4^levels faces.
void add_sphere(bench_mesh_t& mesh, const double centre[3], double radius, int32_t levels) {
    // Corners are held by value so that every subdivision level can rebuild its triangles from the
    // previous level's triangles.
    struct tri_t {
        double a[3], b[3], c[3];
    };
    std::vector<tri_t> tris;
    const double px[3] = {1, 0, 0}, nx[3] = {-1, 0, 0}, py[3] = {0, 1, 0}, ny[3] = {0, -1, 0}, pz[3] = {0, 0, 1},
                 nz[3] = {0, 0, -1};
    // Each pair of neighbouring equator points forms one face with +z and one with -z, giving 8
    // faces. The lower face swaps a and b so that both halves face outward: px, py, pz gives the
    // normal (1,1,1), and py, px, nz gives (1,1,-1).
    const double* ring[4] = {px, py, nx, ny};
    for (int32_t k = 0; k < 4; ++k) {
        const double* a = ring[k];
        const double* b = ring[(k + 1) % 4];
        tris.push_back({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {pz[0], pz[1], pz[2]}});
        tris.push_back({{b[0], b[1], b[2]}, {a[0], a[1], a[2]}, {nz[0], nz[1], nz[2]}});
    }
    // The sum of two unit corners, normalised, puts the midpoint of the edge back on the unit
    // sphere. The two corners of an edge are never opposite, so the length is never zero.
    auto mid = [](const double* p, const double* q, double* out) {
        double l = 0;
        for (int i = 0; i < 3; ++i) out[i] = p[i] + q[i], l += out[i] * out[i];
        l = std::sqrt(l);
        for (int i = 0; i < 3; ++i) out[i] /= l;
    };
    // Each level replaces every triangle by its three corner triangles plus the middle one m. With
    // levels = 2, this gives 8 * 16 = 128 faces per sphere.
    for (int32_t level = 0; level < levels; ++level) {
        std::vector<tri_t> next;
        for (const tri_t& t : tris) {
            tri_t m{};
            mid(t.a, t.b, m.a);
            mid(t.b, t.c, m.b);
            mid(t.c, t.a, m.c);
            next.push_back({{t.a[0], t.a[1], t.a[2]}, {m.a[0], m.a[1], m.a[2]}, {m.c[0], m.c[1], m.c[2]}});
            next.push_back({{m.a[0], m.a[1], m.a[2]}, {t.b[0], t.b[1], t.b[2]}, {m.b[0], m.b[1], m.b[2]}});
            next.push_back({{m.c[0], m.c[1], m.c[2]}, {m.b[0], m.b[1], m.b[2]}, {t.c[0], t.c[1], t.c[2]}});
            next.push_back(m);
        }
        tris.swap(next);
    }
    // Vertices are not shared between faces: every face pushes three fresh positions, so the
    // indices simply count up from the current position count. A sphere therefore adds 384
    // vertices.
    for (const tri_t& t : tris)
        for (const double* p : {t.a, t.b, t.c}) {
            mesh.indices.push_back(uint32_t(mesh.positions.size() / 3));
            for (int i = 0; i < 3; ++i) mesh.positions.push_back(float(centre[i] + radius * p[i]));
        }
}

// The grid has cells = floor(sqrt(triangles / 4)) squares of two triangles each, roughly half the
// target. Spheres of 128 faces then fill the rest, so the total can overshoot by up to 127.
// Example: 100000 gives 158 cells, which is 49928 grid triangles; 392 spheres then bring the total
// to 100104.
bench_mesh_t make_scene_mesh(int32_t triangles) {
    bench_mesh_t mesh;
    // Seeded with the triangle count, so each size produces the same mesh on every run.
    std::mt19937_64 rng{uint64_t(triangles)};
    const auto cells = int32_t(std::sqrt(triangles / 4.0));
    const double cell = scene_size / cells;
    for (int32_t y = 0; y <= cells; ++y)
        for (int32_t x = 0; x <= cells; ++x) {
            const double px = x * cell, py = y * cell;
            mesh.positions.insert(mesh.positions.end(), {float(px), float(py), float(terrain_height(px, py))});
        }
    for (int32_t y = 0; y < cells; ++y)
        for (int32_t x = 0; x < cells; ++x) {
            // Vertex (x, y) is stored at y * (cells + 1) + x. The quad a b c d is split along its
            // a–c diagonal.
            const auto a = uint32_t(y * (cells + 1) + x);
            const auto b = a + 1, d = a + uint32_t(cells + 1), c = d + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
    std::uniform_real_distribution<double> unit(0, 1);
    while (int32_t(mesh.indices.size() / 3) < triangles) {
        const double x = unit(rng) * scene_size, y = unit(rng) * scene_size;
        // Cubing a uniform value skews the radii toward the low end of the 2 .. 62 range.
        const double radius = 2 + 60 * std::pow(unit(rng), 3);
        // The centre sits 0.7 radius above the terrain, so the lower part of each sphere is sunk
        // into the ground.
        const double centre[3] = {x, y, terrain_height(x, y) + radius * 0.7};
        add_sphere(mesh, centre, radius, 2);
    }
    return mesh;
}

struct bench_ray_t {
    double origin[3];
    double direction[3];
};

// A pinhole camera outside the terrain's low corner, aimed at its middle. f is the forward
// direction, r is a horizontal right vector, and u = r × f; r is only defined when f is not
// vertical. half = tan 30°, which gives a 60° field of view. Pixel centres map to ±(1 - 1/side) *
// half, so pixel x = 0 gives sx = -0.999 * half.
std::vector<bench_ray_t> camera_rays() {
    std::vector<bench_ray_t> rays;
    rays.reserve(ray_count);
    const double eye[3] = {-0.1 * scene_size, -0.1 * scene_size, 0.3 * scene_size};
    const double target[3] = {0.5 * scene_size, 0.5 * scene_size, 0};
    double f[3], r[3], u[3];
    double l = 0;
    for (int i = 0; i < 3; ++i) f[i] = target[i] - eye[i], l += f[i] * f[i];
    for (double& v : f) v /= std::sqrt(l);
    // Rotating f's horizontal part by a quarter turn gives a vector perpendicular to f with zero
    // height.
    r[0] = f[1], r[1] = -f[0], r[2] = 0;
    l = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    r[0] /= l, r[1] /= l;
    u[0] = r[1] * f[2] - r[2] * f[1], u[1] = r[2] * f[0] - r[0] * f[2], u[2] = r[0] * f[1] - r[1] * f[0];
    const int32_t side = 1000;
    const double half = std::tan(30 * 3.14159265358979 / 180);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double sx = (2 * (x + 0.5) / side - 1) * half, sy = (1 - 2 * (y + 0.5) / side) * half;
            bench_ray_t ray{{eye[0], eye[1], eye[2]}, {}};
            l = 0;
            for (int i = 0; i < 3; ++i) ray.direction[i] = f[i] + sx * r[i] + sy * u[i], l += ray.direction[i] * ray.direction[i];
            for (double& v : ray.direction) v /= std::sqrt(l);
            rays.push_back(ray);
        }
    return rays;
}

// Each origin lies 1 to 201 units above the terrain at a uniform (x, y). The direction takes z
// uniform in [-1, 1] and phi uniform in the circle, which covers the unit sphere evenly; the
// direction has unit length because s² + z² = 1. The fixed seed makes the set repeatable.
std::vector<bench_ray_t> random_rays() {
    std::vector<bench_ray_t> rays(ray_count);
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> unit(0, 1);
    for (bench_ray_t& ray : rays) {
        ray.origin[0] = unit(rng) * scene_size;
        ray.origin[1] = unit(rng) * scene_size;
        ray.origin[2] = terrain_height(ray.origin[0], ray.origin[1]) + 1 + unit(rng) * 200;
        const double z = 2 * unit(rng) - 1, phi = 2 * 3.14159265358979 * unit(rng), s = std::sqrt(1 - z * z);
        ray.direction[0] = s * std::cos(phi), ray.direction[1] = s * std::sin(phi), ray.direction[2] = z;
    }
    return rays;
}

// Depth and size of the tree's leaves.
struct leaf_stats_t {
    int32_t max_depth = 0, max_items = 0;
    int64_t items_at_limit = 0, leaves_at_limit = 0;
};

// Recurses from the given node. A node with both children negative is a leaf, and its
// axis_or_count holds the item count. Negative indexes stand for empty sides and are skipped.
void gather_leaves(const lvx_kdtree_c& tree, int32_t index, int32_t depth, leaf_stats_t& stats) {
    if (index < 0) return;
    const kd_node_t& node = static_cast<const kd_node_t*>(tree.nodes->buf())[index];
    if (node.left >= 0 || node.right >= 0) {
        gather_leaves(tree, node.left, depth + 1, stats);
        gather_leaves(tree, node.right, depth + 1, stats);
        return;
    }
    stats.max_depth = std::max(stats.max_depth, depth);
    stats.max_items = std::max(stats.max_items, node.axis_or_count);
    if (depth == tree.deep_depth_limit) ++stats.leaves_at_limit, stats.items_at_limit += node.axis_or_count;
}

struct trace_result_t {
    double seconds = 0;
    int64_t hits = 0;
    std::vector<float> distances;  // infinity for a miss
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scene as the renderer holds it: one object, one mesh.
struct render_scene_t {
    // Copies the positions and indices into a renderer mesh that uses the material below. Only the
    // z component of each face corner normal is set, to 1. update runs after the object has been
    // added to the current frame.
    explicit render_scene_t(const bench_mesh_t& source) {
        scene.add_frame();
        auto* object = new lvx_object_c();
        mesh = object->add_mesh(&material);
        const auto vertices = int32_t(source.positions.size() / 3), faces = int32_t(source.indices.size() / 3);
        mesh->allocate(vertices, faces);
        for (int32_t v = 0; v < vertices; ++v)
            for (int i = 0; i < 3; ++i) mesh->vertices[v].position[i] = source.positions[size_t(v) * 3 + size_t(i)];
        for (int32_t f = 0; f < faces; ++f)
            for (int c = 0; c < 3; ++c) {
                mesh->faces[f].vertex_index[c] = int32_t(source.indices[size_t(f) * 3 + size_t(c)]);
                mesh->faces[f].normal[c][2] = 1;
            }
        scene.current()->add_object(object);
        object->update();
        triangles = faces;
    }
    // Declared before the scene, so it is destroyed after it; the mesh keeps a pointer to this
    // material.
    material_c material;
    lvx_scene_c scene;
    lvx_mesh_c* mesh = nullptr;
    int32_t triangles = 0;
};

// Traces one ray at a time and reuses a single hit record. Distances are stored as float, so they
// can be compared with Embree's single-precision results.
trace_result_t trace_kdtree(const lvx_kdtree_c& tree, const std::vector<bench_ray_t>& rays) {
    trace_result_t out;
    out.distances.resize(rays.size());
    ray_hit_t hit;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rays.size(); ++i) {
        tree.intersect(hit, rays[i].origin, rays[i].direction, 1, -1, -1, nullptr);
        out.hits += hit.hit;
        out.distances[i] = hit.hit ? float(hit.distance) : INFINITY;
    }
    out.seconds = seconds_since(start);
    return out;
}

#if LVX_BENCH_EMBREE
// Embree reports its allocations from its own build threads.
std::atomic<int64_t> embree_bytes{0};

// Adds each reported byte count to a running total. Returning true lets the allocation proceed.
bool embree_memory(void*, ssize_t bytes, bool) {
    embree_bytes += bytes;
    return true;
}

// A device whose thread pool runs before any clock starts: a small scene
// is built on it first.
struct embree_device_t {
    // Building and releasing a 20000-triangle scene starts Embree's build threads, so the timed
    // builds that follow do not pay for that start-up.
    explicit embree_device_t(int32_t threads) {
        const std::string config = "threads=" + std::to_string(threads);
        device = rtcNewDevice(config.c_str());
        rtcSetDeviceMemoryMonitorFunction(device, embree_memory, nullptr);
        const bench_mesh_t warm = make_scene_mesh(20000);
        rtcReleaseScene(build(warm, RTC_BUILD_QUALITY_HIGH));
    }
    ~embree_device_t() { rtcReleaseDevice(device); }
    // Uploads copies of positions and indices into new Embree buffers. The geometry handle is
    // released once it is attached, leaving the scene to hold it.
    RTCScene build(const bench_mesh_t& mesh, RTCBuildQuality quality) const {
        RTCScene scene = rtcNewScene(device);
        rtcSetSceneBuildQuality(scene, quality);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetGeometryBuildQuality(geometry, quality);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), mesh.positions.size() / 3));
        std::copy(mesh.positions.begin(), mesh.positions.end(), v);
        auto* i = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                 3 * sizeof(uint32_t), mesh.indices.size() / 3));
        std::copy(mesh.indices.begin(), mesh.indices.end(), i);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        return scene;
    }
    RTCDevice device;
};

// One Embree scene over the mesh: the build (geometry upload and commit)
// timed, and the bytes Embree holds for it.
struct embree_scene_t {
    // The byte count is the change in the global counter across this one build, so builds must not
    // run at the same time for the figure to be meaningful.
    embree_scene_t(const embree_device_t& device, const bench_mesh_t& mesh, RTCBuildQuality quality) {
        const int64_t before = embree_bytes;
        const auto start = std::chrono::steady_clock::now();
        scene = device.build(mesh, quality);
        build_seconds = seconds_since(start);
        bytes = embree_bytes - before;
    }
    ~embree_scene_t() { rtcReleaseScene(scene); }
    embree_scene_t(const embree_scene_t&) = delete;
    embree_scene_t& operator=(const embree_scene_t&) = delete;
    // With a mesh, each hit's record is made from it as the kd-tree's
    // queries make theirs, so that both sides do the same work.
    trace_result_t trace(const std::vector<bench_ray_t>& rays, const lvx_mesh_c* mesh) const {
        trace_result_t out;
        out.distances.resize(rays.size());
        ray_hit_t record;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        const auto start = std::chrono::steady_clock::now();
        for (size_t k = 0; k < rays.size(); ++k) {
            RTCRayHit rh{};
            rh.ray.org_x = float(rays[k].origin[0]), rh.ray.org_y = float(rays[k].origin[1]);
            rh.ray.org_z = float(rays[k].origin[2]);
            rh.ray.dir_x = float(rays[k].direction[0]), rh.ray.dir_y = float(rays[k].direction[1]);
            rh.ray.dir_z = float(rays[k].direction[2]);
            rh.ray.tnear = 4.096e-5f;
            rh.ray.tfar = INFINITY;
            rh.ray.mask = 0xffffffffu;
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &rh);
            // geomID keeps the invalid value on a miss. On a hit, tfar is shortened to the hit
            // distance.
            const bool hit = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
            if (hit && mesh) {
                fill_triangle_hit(record, *mesh, int32_t(rh.hit.primID), rh.hit.u, rh.hit.v, rh.ray.tfar,
                                  rays[k].direction);
                // Keeps the record-filling work from being optimised away.
                benchmark::DoNotOptimize(record);
            }
            out.hits += hit;
            out.distances[k] = hit ? rh.ray.tfar : INFINITY;
        }
        out.seconds = seconds_since(start);
        return out;
    }
    RTCScene scene;
    double build_seconds = 0;
    int64_t bytes = 0;
};

// Share of rays on which both agree: both miss, or both hit within 1e-3
// relative distance (the reference traces in single precision).
double agreement(const trace_result_t& a, const trace_result_t& b) {
    // Disagreement arises when one side misses and the other hits, since the difference is then
    // infinite, or when two hits differ by more than the tolerance. Example: 100 and 100.05 differ
    // by 0.05, which is within 0.1, so they agree. Both infinite is caught by the first clause,
    // before the difference would produce NaN.
    int64_t same = 0;
    for (size_t i = 0; i < a.distances.size(); ++i) {
        const float x = a.distances[i], y = b.distances[i];
        same += (std::isinf(x) && std::isinf(y)) || std::fabs(x - y) <= 1e-3f * std::max(1.0f, std::fabs(x));
    }
    return double(same) / double(a.distances.size());
}
#endif

// The tree's surface-area cost, as the build weighs it: 1 per interior
// node and 16 per leaf item, each by its box's area over the root's.
double sah_cost(const lvx_kdtree_c& tree, int32_t index, double lo[3], double hi[3]) {
    // A leaf is charged 16 * area * count and an interior node its own area. The box is narrowed
    // along the split axis for each child and restored before returning, so the caller's lo and hi
    // come back unchanged.
    if (index < 0) return 0;
    const kd_node_t& node = static_cast<const kd_node_t*>(tree.nodes->buf())[index];
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    const double area = 2 * (dx * dy + dx * dz + dy * dz);
    if (node.left < 0 && node.right < 0) return 16.0 * area * node.axis_or_count;
    const int32_t axis = node.axis_or_count;
    const double split = node.split, keep_hi = hi[axis], keep_lo = lo[axis];
    hi[axis] = split;
    double cost = area + sah_cost(tree, node.left, lo, hi);
    hi[axis] = keep_hi;
    lo[axis] = split;
    cost += sah_cost(tree, node.right, lo, hi);
    lo[axis] = keep_lo;
    return cost;
}

// The root is the last node, matching the layout that places each node after its subtrees. The sum
// is divided by the root box's area.
double sah_cost(const lvx_kdtree_c& tree) {
    double lo[3] = {tree.box_min[0], tree.box_min[1], tree.box_min[2]};
    double hi[3] = {tree.box_max[0], tree.box_max[1], tree.box_max[2]};
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    return sah_cost(tree, tree.nodes->cnt() - 1, lo, hi) / (2 * (dx * dy + dx * dz + dy * dz));
}

// A digest of the tree's splits, leaves and leaf items (their faces and
// query records), to tell whether a change to the build left the tree the
// same.
uint64_t tree_digest(const lvx_kdtree_c& tree) {
    // A byte-wise hash: each byte is xored in and then multiplied, so both order and content
    // change the result.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    mix(tree.nodes->buf(), size_t(tree.nodes->cnt()) * sizeof(kd_node_t));
    for (int32_t k = 0; k < tree.items->cnt(); ++k) {
        const int32_t face = static_cast<const kd_prim_t*>(tree.items->buf())[k].face;
        mix(&face, sizeof face);
    }
    // Each leaf's triangles, in the order of the leaves and their items.
    const auto* nodes = static_cast<const kd_node_t*>(tree.nodes->buf());
    // Walks walk_words in node order. An interior node takes sizeof(kd_node_t)/4 words and a leaf
    // takes 3 header words plus its count, as make_walk_words lays them out. Only the item words
    // after each leaf's header are hashed.
    for (size_t i = 0, word = 0; i < size_t(tree.nodes->cnt()); ++i) {
        if (nodes[i].left >= 0 || nodes[i].right >= 0) {
            word += sizeof(kd_node_t) / sizeof(int32_t);
            continue;
        }
        const int32_t count = nodes[i].axis_or_count;
        mix(tree.walk_words.data() + word + 3, size_t(count) * sizeof(int32_t));
        word += 3 + size_t(count);
    }
    return h;
}

// Takes a copy to sort. It is called here only with three values, so it returns the middle one.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int32_t build_repeats = 3;

// Build time of the tree, by triangle count (first argument) and build
// threads (second), median of three, against Embree's high-quality and
// default builds on a warm device with as many threads.
void kdtree_build(benchmark::State& state) {
    // The processor count is detected first because build_threads falls back on it when
    // spawn_limit is negative.
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    const auto threads = int32_t(state.range(1));
    const bench_mesh_t mesh = make_scene_mesh(int32_t(state.range(0)));
    const render_scene_t scene(mesh);
#if LVX_BENCH_EMBREE
    const embree_device_t device(threads);
#endif
    for (auto _ : state) {
        std::vector<double> times, cpu_times;
        double cost = 0;
        uint64_t digest = 0;
        for (int32_t r = 0; r < build_repeats; ++r) {
            lvx_kdtree_c tree;
            // build_threads is 1 + spawn_limit, so threads = 1 gives a single build thread.
            tree.spawn_limit = threads - 1;
            const std::clock_t cpu_start = std::clock();
            const auto start = std::chrono::steady_clock::now();
            // build_scene takes a non-const scene, hence the const_cast.
            tree.build_scene(&quiet, const_cast<lvx_scene_c*>(&scene.scene), scene.triangles);
            times.push_back(seconds_since(start));
            cpu_times.push_back(double(std::clock() - cpu_start) / CLOCKS_PER_SEC);
            // The cost and digest come from the last repeat; a deterministic build gives the same
            // values on every repeat.
            cost = sah_cost(tree);
            digest = tree_digest(tree);
        }
        const double build = median(times);
        state.counters["kd_build_s"] = build;
        state.counters["kd_cpu_s"] = median(cpu_times);
        state.counters["kd_sah"] = cost;
        std::printf("\n%d triangles, %d threads: kd-tree build %.3f s (median of %d; %.3f s processor time), SAH cost "
                    "%.2f, tree digest %016llx\n",
                    scene.triangles, threads, build, build_repeats, median(cpu_times), cost,
                    static_cast<unsigned long long>(digest));
#if LVX_BENCH_EMBREE
        const struct {
            const char* name;
            RTCBuildQuality quality;
        } qualities[] = {{"high", RTC_BUILD_QUALITY_HIGH}, {"default", RTC_BUILD_QUALITY_MEDIUM}};
        for (const auto& q : qualities) {
            std::vector<double> embree_times;
            int64_t bytes = 0;
            for (int32_t r = 0; r < build_repeats; ++r) {
                const embree_scene_t reference(device, mesh, q.quality);
                embree_times.push_back(reference.build_seconds);
                bytes = reference.bytes;
            }
            const double embree = median(embree_times);
            state.counters[std::string("embree_") + q.name + "_s"] = embree;
            // A ratio above 1 means the kd-tree build took longer than Embree's.
            state.counters[std::string("ratio_") + q.name] = build / embree;
            std::printf("  Embree %-7s build %.3f s, %.1f MB; kd-tree/Embree %.2f\n", q.name, embree,
                        double(bytes) / (1 << 20), build / embree);
        }
#endif
        std::fflush(stdout);
    }
}

// Thread counts are 1, 6 and all. 6 is dropped unless the machine has more, so 4 processors give
// {1, 4} and 8 give {1, 6, 8}. On one processor, 1 is listed twice.
void kdtree_build_arguments(benchmark::internal::Benchmark* bench) {
    const auto all = int64_t(std::max(1u, std::thread::hardware_concurrency()));
    for (int64_t triangles : {100000, 1000000})
        for (int64_t threads : {int64_t{1}, int64_t{6}, all})
            if (threads <= all && (threads != 6 || all > 6)) bench->Args({triangles, threads});
}

// Single-threaded queries of the tree against rtcIntersect1 on Embree's
// high-quality tree, both ray sets, with their agreement on the hits. The
// tree's queries make the renderer's whole hit record; Embree is timed
// alone and with the same record made from its hits.
void kdtree_versus_embree(benchmark::State& state) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    const bench_mesh_t mesh = make_scene_mesh(int32_t(state.range(0)));
    const render_scene_t scene(mesh);
    // Both ray sets are made once, outside the timed loop.
    const std::vector<bench_ray_t> rays[2] = {camera_rays(), random_rays()};
    const char* names[2] = {"coherent", "random"};
#if LVX_BENCH_EMBREE
    // The traces are single-threaded, but the reference tree is built with every hardware thread.
    const embree_device_t device(int32_t(std::max(1u, std::thread::hardware_concurrency())));
#endif
    for (auto _ : state) {
        lvx_kdtree_c tree;
        tree.build_scene(&quiet, const_cast<lvx_scene_c*>(&scene.scene), scene.triangles);
        // Counts the nodes and items plus the arrays the queries read.
        const double megabytes = (tree.memory_bytes + double(tree.query_bytes())) / (1 << 20);
        state.counters["tris"] = scene.triangles;
        state.counters["kd_MB"] = megabytes;
        std::printf("\n%d triangles: kd-tree %.1f MB (%u MB nodes+items, %d leaves, %.2f items/tri)\n",
                    scene.triangles, megabytes, tree.memory_bytes >> 20, tree.leaf_count,
                    double(tree.items->cnt()) / scene.triangles);
        leaf_stats_t leaves;
        // Starts from the root, which is the last node, at depth 0.
        gather_leaves(tree, tree.nodes->cnt() - 1, 0, leaves);
        std::printf("  depth %d, largest leaf %d items, %lld leaves at depth %d holding %lld items\n", leaves.max_depth,
                    leaves.max_items, static_cast<long long>(leaves.leaves_at_limit), tree.deep_depth_limit,
                    static_cast<long long>(leaves.items_at_limit));
#if LVX_BENCH_EMBREE
        const embree_scene_t reference(device, mesh, RTC_BUILD_QUALITY_HIGH);
#endif
        for (int32_t k = 0; k < 2; ++k) {
            // Best of three passes over the rays: the least disturbed by
            // other work on the machine.
            trace_result_t ours = trace_kdtree(tree, rays[k]);
            for (int32_t r = 1; r < 3; ++r) ours.seconds = std::min(ours.seconds, trace_kdtree(tree, rays[k]).seconds);
            // Rays per second, in millions.
            const double ours_rate = rays[k].size() / ours.seconds * 1e-6;
            state.counters[std::string("kd_Mrays_") + names[k]] = ours_rate;
            std::printf("  %-8s rays: kd-tree %.2f Mrays/s (%.1f%% hit)", names[k], ours_rate,
                        100.0 * double(ours.hits) / double(rays[k].size()));
#if LVX_BENCH_EMBREE
            // rtcIntersect1 alone, then with the hit record the renderer
            // needs and the kd-tree's queries make.
            double theirs_rate[2];
            trace_result_t theirs;
            for (int32_t filled = 0; filled < 2; ++filled) {
                // Pass 0 times rtcIntersect1 alone; pass 1 also fills the hit record from
                // scene.mesh.
                const lvx_mesh_c* record_mesh = filled ? scene.mesh : nullptr;
                theirs = reference.trace(rays[k], record_mesh);
                for (int32_t r = 1; r < 3; ++r)
                    theirs.seconds = std::min(theirs.seconds, reference.trace(rays[k], record_mesh).seconds);
                theirs_rate[filled] = rays[k].size() / theirs.seconds * 1e-6;
            }
            state.counters[std::string("embree_Mrays_") + names[k]] = theirs_rate[0];
            state.counters[std::string("embree_record_Mrays_") + names[k]] = theirs_rate[1];
            // A ratio above 1 means the kd-tree traced faster.
            state.counters[std::string("ratio_") + names[k]] = ours_rate / theirs_rate[0];
            state.counters[std::string("ratio_record_") + names[k]] = ours_rate / theirs_rate[1];
            std::printf(", Embree %.2f Mrays/s, with the hit record %.2f Mrays/s; kd/Embree %.3f, with the hit "
                        "record %.3f; agree %.4f%%",
                        theirs_rate[0], theirs_rate[1], ours_rate / theirs_rate[0], ours_rate / theirs_rate[1],
                        100.0 * agreement(ours, theirs));
#endif
            std::printf("\n");
        }
        std::fflush(stdout);
    }
}
// A single iteration is enough, since each iteration already repeats its own builds and traces.
BENCHMARK(kdtree_build)->Apply(kdtree_build_arguments)->ArgNames({"tris", "threads"})->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(kdtree_versus_embree)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
