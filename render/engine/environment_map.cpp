/*
 * Builds a sampling distribution for environment light and answers sampling and evaluation queries
 * with it. build walks the 20 icosahedron faces through subdivide, which samples the map's
 * luminance over each spherical triangle and either splits it four ways or appends a leaf record.
 * A later pass turns the leaf weights into running totals in records. sample_direction picks a
 * leaf by binary search over those totals, and find_leaf picks one by descending the face trees
 * with locate. sample and evaluate combine this with radiance, so both use the same density for
 * any direction.
 */
#include "render/engine/environment_map.h"

#include <algorithm>
#include <cmath>

#include "foundation/trace.h"
#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/map.h"
#include "render/material/vec3.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"

namespace {

// Radius of the sphere around the scene's centre that environment light
// comes from, in scene units.
constexpr double escape_distance = 4096000.0;
constexpr int32_t max_depth = 5;
constexpr double plane_tolerance = 1e-10;

// The corner directions are unit length: ico_a² + ico_b² = 1.
constexpr double ico_a = 0.5257311121191336;
constexpr double ico_b = 0.8506508083520399;
constexpr double ico_vertices[12][3] = {
    {-ico_a, 0, ico_b}, {ico_a, 0, ico_b},  {-ico_a, 0, -ico_b}, {ico_a, 0, -ico_b},
    {0, ico_b, ico_a},  {0, ico_b, -ico_a}, {0, -ico_b, ico_a},  {0, -ico_b, -ico_a},
    {ico_b, ico_a, 0},  {-ico_b, ico_a, 0}, {ico_b, -ico_a, 0},  {-ico_b, -ico_a, 0},
};
// Each row holds three indices into ico_vertices. build passes them to subdivide in reverse order.
constexpr int32_t ico_faces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
    {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

// The normal is perpendicular to both points, so offset comes out as zero up to rounding: every
// edge plane passes through the origin.
void set_plane(ibl_plane_t& plane, const double first[3], const double second[3]) {
    vec3_cross(first, second, plane.normal);
    vec3_normalise(plane.normal);
    const double middle[3] = {(first[0] + second[0]) / 3, (first[1] + second[1]) / 3, (first[2] + second[2]) / 3};
    plane.offset = vec3_dot(plane.normal, middle);
}

bool outside(const ibl_plane_t& plane, const double d[3]) {
    // A direction lying on an edge counts as inside both triangles that share the edge.
    return vec3_dot(plane.normal, d) - plane.offset < -plane_tolerance;
}

void midpoint(const double p[3], const double q[3], double out[3]) {
    // Normalising the chord midpoint projects it onto the unit sphere, so child corners stay unit
    // directions.
    for (int i = 0; i < 3; ++i) out[i] = p[i] + q[i];
    vec3_normalise(out);
}

void copy3(const double from[3], double to[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// The direction through barycentric (s, t) of the flat triangle; pairs
// beyond the far edge fold back into it.
void triangle_direction(const double a[3], const double b[3], const double c[3], double s, double t, double w[3]) {
    // Folding makes (s, t), uniform over the unit square, uniform over the triangle: (0.8, 0.6)
    // becomes (0.2, 0.4).
    if (s + t > 1) {
        s = 1 - s;
        t = 1 - t;
    }
    for (int i = 0; i < 3; ++i) w[i] = a[i] * (1 - s - t) + b[i] * s + c[i] * t;
    vec3_normalise(w);
}

// Directions are picked uniformly over the leaf's flat triangle, so per
// solid angle the density grows with the distance of the crossing point
// from the centre: p / area * |x|^3 / (n . x) for the crossing point x of a
// leaf chosen with probability p. With m = (B - A) x (C - A), whose length
// is twice the area, that is 2 p (m . A)^2 / |m . w|^3.
double leaf_density(const ibl_triangle_t& leaf, double total, const double w[3]) {
    const double chance = (leaf.cdf_high - leaf.cdf_low) / total;
    // A zero-weight leaf, whose CDF interval is empty, gets density 0. So does a NaN share, since
    // it fails the comparison.
    if (!(chance > 0)) return 0;
    const double ab[3] = {leaf.b[0] - leaf.a[0], leaf.b[1] - leaf.a[1], leaf.b[2] - leaf.a[2]};
    const double ac[3] = {leaf.c[0] - leaf.a[0], leaf.c[1] - leaf.a[1], leaf.c[2] - leaf.a[2]};
    double m[3];
    vec3_cross(ab, ac, m);
    const double plane = vec3_dot(m, leaf.a);
    const double slant = std::fabs(vec3_dot(m, w));
    return 2 * chance * plane * plane / (slant * slant * slant);
}

}  // namespace

// subdivide reads only dimensions 1 and 2 of this sequence.
lvx_ibl_c::lvx_ibl_c() { sequence.set_dimensions(5); }

void lvx_ibl_c::clear() {
    records.clear();
    // After this, count is 0, so sample, evaluate and density all return early.
    for (auto& root : roots) root.reset();
    count = 0;
    total = 0;
    map = nullptr;
}

void lvx_ibl_c::build(trace_c* trace, const lvx_scene_c& scene) {
    const pblock_c& environment = scene.environment_block;
    angle = float(environment.limited_int(MAPPING_ANGLE));
    // angle is read before clear, which leaves it alone, so it keeps the value set here even when
    // no map is built.
    clear();
    const auto* environment_map = static_cast<const lvx_map_c*>(environment.custom_data(MAPPING_MAP));
    if (!environment.get_int(MAPPING_USE) || environment.get_int(MAPPING_IBL) == 0 || !environment_map ||
        !environment_map->active())
        return;

    map = environment_map;
    max_luminance = map->submap->get_max_luminance();
    power = environment.limited_float(MAPPING_POWER);
    copy3(scene.bbox.mid, centre);
    radius = scene.bbox.radius;
    // The sequence index restarts here and runs on across every subdivide call, so each triangle
    // draws fresh points.
    index = 0;
    // Luminances are relative to the maximum: without a positive one there
    // is nothing to weight by.
    if (max_luminance > 0) {
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t* f = ico_faces[i];
            roots[i] = subdivide(ico_vertices[f[2]], ico_vertices[f[1]], ico_vertices[f[0]], max_depth);
        }
        // This turns each leaf's weight into an interval of the running total. Weights 2, 0, 3
        // become [0,2], [2,2], [2,5], with total 5.
        for (ibl_triangle_t& record : records) {
            const double weight = record.cdf_high;
            record.cdf_low = total;
            total += weight;
            record.cdf_high = total;
        }
    }
    // A black map would be chosen with density 0 everywhere; an unbounded
    // one would make every leaf's share 0 or undefined.
    if (!(total > 0 && std::isfinite(total))) clear();
    count = int32_t(records.size());
    if (trace) trace->printf("- IBL map  : %d", count);
}

std::unique_ptr<ibl_node_t> lvx_ibl_c::subdivide(const double a[3], const double b[3], const double c[3],
                                                 int32_t depth) {
    auto node = std::make_unique<ibl_node_t>();
    set_plane(node->edges[0], a, b);
    set_plane(node->edges[1], b, c);
    set_plane(node->edges[2], c, a);

    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double bc[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    double cross[3];
    vec3_cross(ab, bc, cross);
    const double area = std::sqrt(vec3_dot(cross, cross)) * 0.5;

    // This gives 16 samples at depth 0 and 16384 at depth 5. Each level has a quarter of the area
    // and a quarter of the samples, so the sampling density per unit area stays the same.
    const int32_t n = 16 << (2 * depth);
    double sum = 0;
    float largest = -HUGE_VALF, smallest = HUGE_VALF;
    for (int32_t i = 0; i < n; ++i, ++index) {
        const double t = radical_inverse_next(sequence[1], index);
        const double u = radical_inverse_next(sequence[2], index);
        double d[3], uv[2];
        triangle_direction(a, b, c, t, u, d);
        direction_to_uv(uv, d, angle);
        spectrum_t radiance;
        map->sample_spectrum(nullptr, nullptr, nullptr, uv, radiance);
        double bands = 0;
        for (double x : radiance.v) bands += x;
        // Dividing by max_luminance makes the spread test below relative to the map's brightest
        // value.
        const float luminance = float(bands * 0.0625) / max_luminance;
        sum += luminance;
        largest = std::max(largest, luminance);
        smallest = std::min(smallest, luminance);
    }

    // Records are appended in recursion order, so this is the index of the subtree's first leaf.
    // For a leaf, it is the leaf's own record.
    node->first_leaf = int32_t(records.size());
    // A triangle stops splitting when the luminance varies by at most 1e-4 of the maximum, or at
    // the depth limit.
    if (depth == 0 || largest - smallest <= 1e-4f) {
        // Negative light cannot be sampled; such a leaf gets no weight.
        const double weight = sum / n * area;
        ibl_triangle_t leaf{};
        copy3(a, leaf.a);
        copy3(b, leaf.b);
        copy3(c, leaf.c);
        leaf.area = area;
        leaf.cdf_high = weight > 0 ? weight : 0;
        records.push_back(leaf);
        return node;
    }

    double mid_ab[3], mid_bc[3], mid_ca[3];
    midpoint(a, b, mid_ab);
    midpoint(b, c, mid_bc);
    midpoint(c, a, mid_ca);
    // Each inner plane is the middle child's edge facing one corner. A direction outside inner[i]
    // lies in children[i], which is what locate relies on.
    set_plane(node->inner[0], mid_ca, mid_ab);
    set_plane(node->inner[1], mid_ab, mid_bc);
    set_plane(node->inner[2], mid_bc, mid_ca);
    node->children[0] = subdivide(a, mid_ab, mid_ca, depth - 1);
    node->children[1] = subdivide(mid_ab, b, mid_bc, depth - 1);
    node->children[2] = subdivide(mid_ca, mid_bc, c, depth - 1);
    node->children[3] = subdivide(mid_ab, mid_bc, mid_ca, depth - 1);
    return node;
}

const ibl_node_t* lvx_ibl_c::locate(const ibl_node_t* node, const double d[3], bool test_first) {
    if (test_first)
        for (const ibl_plane_t& edge : node->edges)
            if (outside(edge, d)) return nullptr;
    // Nodes have either all four children or none, so testing children[0] is enough.
    while (node->children[0]) {
        int32_t child = 3;
        for (int32_t i = 0; i < 3; ++i)
            if (outside(node->inner[i], d)) {
                child = i;
                break;
            }
        node = node->children[child].get();
    }
    return node;
}

const ibl_triangle_t& lvx_ibl_c::find_leaf(const double w[3]) const {
    // Faces are tried in order, so a direction on a shared edge goes to the first face that
    // accepts it.
    for (const auto& root : roots)
        if (const ibl_node_t* leaf = locate(root.get(), w, true)) return records[leaf->first_leaf];
    return records[0];
}

const ibl_triangle_t& lvx_ibl_c::sample_direction(double u1, double u2, double u3, double w[3]) const {
    // u1 = 1 still picks the last leaf with any weight.
    const double x = std::min(total * u1, std::nextafter(total, 0.0));
    const auto leaf = std::upper_bound(records.begin(), records.end(), x,
                                       [](double value, const ibl_triangle_t& r) { return value < r.cdf_high; });
    triangle_direction(leaf->a, leaf->b, leaf->c, u2, u3, w);
    return *leaf;
}

// This uses the same leaf density that sample divides by, so a direction gets one density
// whichever way it was reached.
double lvx_ibl_c::density(const double w[3]) const { return count > 0 ? leaf_density(find_leaf(w), total, w) : 0; }

void lvx_ibl_c::radiance(const double w[3], spectrum_t& out) const {
    double uv[2];
    direction_to_uv(uv, w, angle);
    map->sample_spectrum(nullptr, nullptr, nullptr, uv, out);
    for (double& x : out.v) x *= 2 * power;
}

bool lvx_ibl_c::sample(lvx_thread_c* thread, path_vertex_t& start) const {
    if (count <= 0) return false;
    lvx_rqmc_c& sampler = thread->sampler;
    const double u1 = sampler.light_dim1(), u2 = sampler.light_dim2(), u3 = sampler.light_dim3();
    const double u4 = sampler.light_dim4(), u5 = sampler.light_dim5();

    double w[3];
    const ibl_triangle_t& leaf = sample_direction(u1, u2, u3, w);
    radiance(w, start.throughput);
    // Density is taken from the chosen leaf itself rather than through find_leaf, so the
    // throughput matches the leaf that produced w.
    const double scale = 1 / leaf_density(leaf, total, w);
    for (double& x : start.throughput.v) x *= scale;

    double* position = start.hit.position;
    for (int i = 0; i < 3; ++i) {
        // The start point sits on the escape sphere around the bbox centre, with its normal
        // pointing back toward the centre.
        position[i] = centre[i] + w[i] * escape_distance;
        start.hit.normal[i] = -w[i];
    }
    // Aimed at a point of the disc of the scene's radius across the centre,
    // so every part of the scene is lit from this direction.
    double disk[2], e1[3], e2[3];
    concentric_disk(u4, u5, disk);
    orthonormal_basis(start.hit.normal, e1, e2);
    for (int i = 0; i < 3; ++i)
        start.incoming[i] = centre[i] + (e1[i] * disk[0] + e2[i] * disk[1]) * radius - position[i];
    vec3_normalise(start.incoming);
    // This is the same R² that evaluate returns as factor.
    start.light_factor = radius * radius;
    return true;
}

void lvx_ibl_c::evaluate(lvx_thread_c* /*thread*/, const path_vertex_t& vertex, spectrum_t& radiance_out,
                         spectrum_t& weighted, double& factor) const {
    if (count <= 0) {
        radiance_out = weighted = spectrum_t{};
        factor = 0;
        return;
    }
    double w[3];
    // For an escape point or a light start vertex, this recovers the direction w from the centre
    // that sample used.
    for (int i = 0; i < 3; ++i) w[i] = vertex.hit.position[i] - centre[i];
    vec3_normalise(w);
    radiance(w, radiance_out);
    factor = radius * radius;
    const double d = density(w);
    // Directions that sample never picks get a zero weighted radiance rather than a division by
    // zero.
    const double scale = d > 0 ? 1 / d : 0;
    for (int i = 0; i < spectrum_bands; ++i) weighted.v[i] = radiance_out.v[i] * scale;
}
