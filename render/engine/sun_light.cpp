/*
 * Makes the sky's sun or moon a light for bidirectional paths. build picks the body, places a disc
 * at sun_light_distance from the scene's bbox centre toward that body, and widens a square aiming
 * grid until every visible vertex in front of the disc falls inside it; build_aiming_map then
 * marks the cells that projected faces overlap. sample picks a covered cell uniformly and a point
 * on the disc, evaluate and disc_radiance give the body's light for paths that end on it, and
 * reaches searches the row-sorted cells. Every query reads the origin, axes, focus, cells and
 * light_factor that the last build left.
 */
#include "render/engine/sun_light.h"

#include <algorithm>
#include <cmath>

#include "foundation/intersect.h"
#include "foundation/list.h"
#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/vec3.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/sky.h"

namespace {

// A body counts as up only clearly above the horizon.
constexpr double horizon_z = 1e-10;
// The disc test compares with 2 pi in single precision.
constexpr double disc_two_pi = double(6.2831855f);
constexpr double pi = 3.14159265358979323846;

// Points into the sky's own arrays, so one layout serves either body; the disc axes stay
// unnormalised.
struct body_fields_t {
    const double* dir;
    const double* axis1;
    const double* axis2;
    double radius;
    const spectrum_t* spectrum;
    double solid_angle;
};

// Any body other than the moon, SUN_BODY_NONE included, gets the sun's fields, so callers check
// body first.
body_fields_t body_fields(const lvx_sky_c& sky, SUN_BODY body) {
    if (body == SUN_BODY_MOON)
        return {sky.moon_dir, sky.moon_t, sky.moon_b, sky.moon_radius, &sky.moon_spectrum, sky.moon_solid_angle};
    return {sky.sun_dir, sky.sun_u, sky.sun_v, sky.sun_radius, &sky.sun_spectrum, sky.sun_solid_angle};
}

// Calls f with the render geometry of every mesh of the current frame's
// objects that are excluded from nothing.
template <class F>
void for_each_visible_geometry(const lvx_scene_c& scene, F f) {
    const lvx_frame_c* frame = scene.current();
    if (!frame) return;
    for (const lvx_object_c* object : frame->objects) {
        // An object excluded from anything at all adds no geometry.
        if (object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE) != EXCLUDE_NONE) continue;
        for (const list_node_t* node = object->meshes.first; node; node = node->next)
            f((*static_cast<lvx_mesh_c* const*>(node->data))->geometry());
    }
}

}  // namespace

SUN_BODY sun_light_body(const lvx_sky_c& sky) {
    // The "Use Sun" switch gates the moon as well as the sun.
    if (!sky.blocks[SKY_BLOCK_SUN].get_int(SKY_SUN_USE)) return SUN_BODY_NONE;
    if (sky.sun_dir[2] > horizon_z) return SUN_BODY_SUN;
    if (sky.moon_dir[2] > horizon_z) return SUN_BODY_MOON;
    return SUN_BODY_NONE;
}

void lvx_gun_c::clear() {
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<aim_cell_t>().swap(cells);
    cell_count = 0;
}

void lvx_gun_c::build(trace_c*, lvx_scene_c* of, int32_t size) {
    clear();
    scene = of;
    grid_size = size;
    sky = scene ? &scene->atmosphere : nullptr;
    body = sky ? sun_light_body(*sky) : SUN_BODY_NONE;
    layer = sky ? sky->blocks[SKY_BLOCK_SUN].get_int(SKY_BLENDING) : 0;
    // Reset before any early return, so a failed build leaves the light unprepared and evaluate
    // reports factor 0.
    light_factor = 0;
    focus = 0;
    if (!scene || !scene->sky_block.get_int(SCENE_SKY_USE) || body == SUN_BODY_NONE) return;
    // Cells keep their column and row in 16 bits.
    if (grid_size < 1 || grid_size > INT16_MAX) return;

    const body_fields_t b = body_fields(*sky, body);
    for (int i = 0; i < 3; ++i) {
        // Negated because the light travels from the body toward the scene.
        dir[i] = -b.dir[i];
        u[i] = b.axis1[i];
        v[i] = b.axis2[i];
    }
    vec3_normalise(dir);
    vec3_normalise(u);
    vec3_normalise(v);
    // The disc's centre lies D from the bbox centre toward the body, so the aiming plane at
    // distance D along dir passes through the bbox centre.
    for (int i = 0; i < 3; ++i) origin[i] = scene->bbox.mid[i] - dir[i] * sun_light_distance;

    // atan is monotonic: the widest angle is that of the largest tangent.
    double widest = 0;
    for_each_visible_geometry(*scene, [&](const mesh_geometry_t& g) {
        for (int32_t k = 0; k < g.vertex_count; ++k) {
            double d[3];
            for (int i = 0; i < 3; ++i) d[i] = g.vertices[k].position[i] - origin[i];
            const double w = vec3_dot(d, dir);
            // The tangent off the axis along u or v; the larger of the two sizes the square grid,
            // and vertices behind the disc are ignored.
            if (w > 0) widest = std::max(widest, std::max(std::abs(vec3_dot(d, u)), std::abs(vec3_dot(d, v))) / w);
        }
    });
    // Works out to 1 / widest: a vertex 100 units off the axis at w = D gives focus D / 100, a
    // grid reaching 100 units either side at the scene. widest 0 makes focus infinite.
    focus = 1.0 / std::tan(std::atan(widest));
    // Nothing in front of the disc off its axis: the grid would have no size.
    if (!std::isfinite(focus)) return;
    build_aiming_map();
}

void lvx_gun_c::build_aiming_map() {
    cells.clear();
    cell_count = 0;
    const int32_t n = grid_size;
    const double h = 0.5 * n;
    // s maps a tangent to grid cells: x = tan * s + h, so tangent ±1/focus lands on 0 or n; with n
    // = 256 the edges are cells 0 and 255.
    const double s = focus * h;
    std::vector<uint8_t> covered(size_t(n) * size_t(n), 0);

    for_each_visible_geometry(*scene, [&](const mesh_geometry_t& g) {
        for (int32_t f = 0; f < g.face_count; ++f) {
            float p[3][3];
            bool skip = false;
            for (int c = 0; c < 3 && !skip; ++c) {
                const double* position = g.vertices[g.faces[f].vertex_index[c]].position;
                double d[3];
                for (int i = 0; i < 3; ++i) d[i] = position[i] - origin[i];
                const double w = vec3_dot(d, dir);
                p[c][0] = float(vec3_dot(d, u) * s / w + h);
                p[c][1] = float(vec3_dot(d, v) * s / w + h);
                // A z of 0.5 inside the box's 0 to 1 depth turns the 3D overlap test into a flat
                // one.
                p[c][2] = 0.5f;
                // A corner behind the disc, or not a number, has no place on the grid.
                skip = !(w > 0) || !std::isfinite(p[c][0]) || !std::isfinite(p[c][1]);
            }
            if (skip) continue;
            // Clamped before the integer conversion: a corner a rounding off
            // the grid reaches no cell outside it.
            const auto first = [&](int axis) {
                return int32_t(std::clamp(double(std::floor(std::min({p[0][axis], p[1][axis], p[2][axis]}))), 0.0,
                                          double(n)));
            };
            const auto last = [&](int axis) {
                return int32_t(std::clamp(double(std::ceil(std::max({p[0][axis], p[1][axis], p[2][axis]}))), -1.0,
                                          double(n - 1)));
            };
            // A triangle wholly off one side leaves first above last, so its loops do not run.
            const int32_t l0 = first(0), l1 = last(0), k0 = first(1), k1 = last(1);
            for (int32_t k = k0; k <= k1; ++k) {
                for (int32_t l = l0; l <= l1; ++l) {
                    uint8_t& cell = covered[size_t(k) * size_t(n) + size_t(l)];
                    // A covered cell needs no second test.
                    if (cell) continue;
                    const float box[6] = {float(l), float(k), 0.0f, float(l + 1), float(k + 1), 1.0f};
                    if (tri_box_overlap(p[0], p[1], p[2], box)) cell = 1;
                }
            }
        }
    });

    // The row-major scan leaves cells sorted by row then column, the order reaches searches in.
    for (int32_t k = 0; k < n; ++k)
        for (int32_t l = 0; l < n; ++l)
            if (covered[size_t(k) * size_t(n) + size_t(l)]) cells.push_back({int16_t(l), int16_t(k)});
    cell_count = int32_t(cells.size());
    const double side = sun_light_distance / focus;
    // The covered share of the grid's area (2 side)^2, over pi: one cell of 256^2 with side 128
    // gives 128^2 * 4 / (pi * 65536).
    light_factor = double(cell_count) / (double(n) * double(n)) * side * side * 4.0 / pi;
}

void lvx_gun_c::sample(lvx_thread_c& worker, path_vertex_t& out) const {
    lvx_rqmc_c& sampler = worker.sampler;
    const double u1 = sampler.light_dim1();
    const double u2 = sampler.light_dim2();
    const double u3 = sampler.light_dim3();
    const double u4 = sampler.light_dim4();
    const double u5 = sampler.light_dim5();

    // u1 picks each covered cell with equal chance; the clamp keeps u1 near 1 in range. Needs
    // cell_count > 0.
    const int32_t i = std::clamp(int32_t(double(cell_count) * u1), 0, cell_count - 1);
    const aim_cell_t cell = cells[size_t(i)];
    const body_fields_t b = body_fields(*sky, body);

    double disk[2];
    concentric_disk(u2, u3, disk);
    // Scaled by the sky's unnormalised axes, so the disc's shape follows them.
    const double a = disk[0] * b.radius;
    const double c = disk[1] * b.radius;
    double* position = out.hit.position;
    for (int k = 0; k < 3; ++k) {
        position[k] = origin[k] + a * b.axis1[k] + c * b.axis2[k];
        out.hit.normal[k] = dir[k];
    }
    for (int k = 0; k < spectrum_bands; ++k) out.throughput[k] = (*b.spectrum)[k] * b.solid_angle;

    const double h = 0.5 * grid_size;
    const double s = focus * h;
    double e[3];
    // Direction toward grid point (column + u4, row + u5): its tangents off the axis are that
    // point's offset from h over s.
    for (int k = 0; k < 3; ++k) e[k] = dir[k] * s + u[k] * (cell.column - h + u4) + v[k] * (cell.row - h + u5);
    vec3_normalise(e);
    // Stretches e to the aiming plane, D along dir from the origin; incoming then runs from the
    // disc point to that target.
    const double t = sun_light_distance / vec3_dot(dir, e);
    for (int k = 0; k < 3; ++k) out.incoming[k] = origin[k] + e[k] * t - position[k];
    vec3_normalise(out.incoming);
    out.light_factor = light_factor;
}

void lvx_gun_c::evaluate(spectrum_t& L, spectrum_t& L_omega, double& factor) const {
    L = {};
    L_omega = {};
    factor = light_factor;
    // With no body the spectra stay zero while factor still reports light_factor.
    if (!sky || body == SUN_BODY_NONE) return;
    const body_fields_t b = body_fields(*sky, body);
    L = *b.spectrum;
    for (int k = 0; k < spectrum_bands; ++k) L_omega[k] = L[k] * b.solid_angle;
}

bool lvx_gun_c::reaches(const double p[3]) const {
    if (!prepared() || !sky || body == SUN_BODY_NONE) return false;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = p[k] - origin[k];
    const double w = vec3_dot(d, dir);
    if (!(w > 0)) return false;
    const double h = 0.5 * grid_size;
    const double s = focus * h;
    const double x = vec3_dot(d, u) * s / w + h;
    const double y = vec3_dot(d, v) * s / w + h;
    // A line from a disc point at distance r off its centre through p meets
    // the grid r |w - D| s / (w D) cells away from p's own place.
    const double spread = body_fields(*sky, body).radius * std::fabs(w - sun_light_distance) * s /
                          (w * sun_light_distance);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(spread)) return false;
    const auto cell_range = [&](double centre, int32_t& first, int32_t& last) {
        first = int32_t(std::clamp(std::floor(centre - spread), 0.0, double(grid_size)));
        // Floors on both ends; the clamps give an empty range when the window lies off the grid.
        last = int32_t(std::clamp(std::floor(centre + spread), -1.0, double(grid_size - 1)));
        return first <= last;
    };
    int32_t c0, c1, r0, r1;
    if (!cell_range(x, c0, c1) || !cell_range(y, r0, r1)) return false;
    const auto before = [](const aim_cell_t& a, const aim_cell_t& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    for (int32_t row = r0; row <= r1; ++row) {
        const aim_cell_t from{int16_t(c0), int16_t(row)};
        // The first covered cell at or after column c0 in this row; it counts only when it is
        // still in this row and not past c1.
        const auto it = std::lower_bound(cells.begin(), cells.end(), from, before);
        if (it != cells.end() && it->row == row && it->column <= c1) return true;
    }
    return false;
}

bool lvx_gun_c::disc_radiance(const double w[3], spectrum_t& out) const {
    if (!sky || body == SUN_BODY_NONE) return false;
    const body_fields_t b = body_fields(*sky, body);
    // A cap of half-angle theta has solid angle 2 pi (1 - cos theta); w is inside the disc while
    // that cap is no larger than the body's. Before any build sky is null and the test returns
    // false.
    if (b.solid_angle < disc_two_pi * (1.0 - vec3_dot(b.dir, w))) return false;
    out = *b.spectrum;
    return true;
}
