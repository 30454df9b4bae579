#include "render/engine/sun_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "render/engine/kdtree_testing.h"
#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/engine/warp.h"
#include "render/material/vec3.h"
#include "render/scene/sky.h"

namespace {

constexpr double D = sun_light_distance;
using std::numbers::pi;

// Counts the lines written to it.
class line_counter_c : public trace_c {
public:
    int32_t lines = 0;

protected:
    void line(const char*) override { ++lines; }
};

test_triangle_t flat_triangle(double x0, double y0, double x1, double y1, double x2, double y2, double z = 0) {
    return {{{x0, y0, z}, {x1, y1, z}, {x2, y2, z}}};
}

void set3(double out[3], double x, double y, double z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Scenes around the origin lit by a sun straight overhead, unless a test
// moves it: the grid's u runs along x and its v along y.
class sun_light_test : public ::testing::Test {
protected:
    void SetUp() override {
        lvx_sky_c& sky = scene().atmosphere;
        set3(sky.sun_dir, 0, 0, 1);
        set3(sky.sun_u, 1, 0, 0);
        set3(sky.sun_v, 0, 1, 0);
        set3(sky.moon_dir, 0, 0, -1);
        centre_at(0, 0, 0);
    }

    lvx_scene_c& scene() { return kd.scene; }

    void centre_at(double x, double y, double z) {
        const double p[3] = {x, y, z};
        scene().bbox.reset();
        scene().bbox.add_point(p);
        scene().bbox.finish();
    }

    // A mesh of the given vertices and faces in an object of its own.
    void add_mesh(const std::vector<std::array<double, 3>>& vertices, const std::vector<std::array<int32_t, 3>>& faces) {
        auto* object = new lvx_object_c();
        lvx_mesh_c* mesh = object->add_mesh(nullptr);
        mesh->allocate(int32_t(vertices.size()), int32_t(faces.size()));
        for (size_t k = 0; k < vertices.size(); ++k)
            for (int i = 0; i < 3; ++i) mesh->vertices[k].position[i] = vertices[k][size_t(i)];
        for (size_t f = 0; f < faces.size(); ++f)
            for (int c = 0; c < 3; ++c) mesh->faces[f].vertex_index[c] = faces[f][size_t(c)];
        scene().current()->add_object(object);
    }

    void build(int32_t grid_size = 256) { gun.build(&trace, &scene(), grid_size); }

    // Whether grid point (x, y) lies in a covered cell, give or take a
    // rounding.
    static bool in_covered_cell(const std::set<std::pair<int32_t, int32_t>>& covered, double x, double y) {
        for (const double dx : {-1e-6, 1e-6})
            for (const double dy : {-1e-6, 1e-6})
                if (covered.count({int32_t(std::floor(x + dx)), int32_t(std::floor(y + dy))})) return true;
        return false;
    }

    std::set<std::pair<int32_t, int32_t>> cell_set() const {
        std::set<std::pair<int32_t, int32_t>> out;
        for (const aim_cell_t& c : gun.cells) out.insert({c.column, c.row});
        return out;
    }

    kd_test_scene_c kd;
    lvx_gun_c gun;
    line_counter_c trace;
};

TEST_F(sun_light_test, NothingIsPreparedWithoutALitBodyOrVisibleGeometry) {
    struct case_t {
        const char* name;
        int32_t physical_sky, use_sun;
        double sun_z, moon_z;
        int32_t exclude;
        bool on_axis;  // the only geometry lies on the grid's axis
    };
    const case_t cases[] = {
        {"physical sky off", 0, 1, 1, 1, EXCLUDE_NONE, false},
        {"sun off", 1, 0, 1, 1, EXCLUDE_NONE, false},
        {"sun and moon on the horizon", 1, 1, 1e-10, 1e-10, EXCLUDE_NONE, false},
        {"sun and moon below", 1, 1, -0.3, -0.2, EXCLUDE_NONE, false},
        {"hidden from the camera", 1, 1, 1, -1, EXCLUDE_CAMERA, false},
        {"hidden from light", 1, 1, 1, -1, EXCLUDE_GI, false},
        {"hidden from all", 1, 1, 1, -1, EXCLUDE_ALL, false},
        {"geometry on the axis", 1, 1, 1, -1, EXCLUDE_NONE, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        kd_test_scene_c fresh;
        lvx_sky_c& sky = fresh.scene.atmosphere;
        fresh.scene.sky_block.set_int(SCENE_SKY_USE, c.physical_sky);
        sky.blocks[SKY_BLOCK_SUN].set_int(SKY_SUN_USE, c.use_sun);
        set3(sky.sun_dir, 0, std::sqrt(1 - c.sun_z * c.sun_z), c.sun_z);
        orthonormal_basis(sky.sun_dir, sky.sun_u, sky.sun_v);
        set3(sky.moon_dir, std::sqrt(1 - c.moon_z * c.moon_z), 0, c.moon_z);
        if (c.on_axis)
            fresh.add_object({{{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}}});
        else
            fresh.add_object({flat_triangle(-50, -50, 50, -50, 0, 50)}, c.exclude);
        lvx_gun_c light;
        light.build(&trace, &fresh.scene, 256);
        EXPECT_EQ(light.cell_count, 0);
        EXPECT_TRUE(light.cells.empty());
        EXPECT_FALSE(light.prepared());
    }
    EXPECT_EQ(trace.lines, 0);
}

TEST_F(sun_light_test, AGridFittedToTheSceneIsCoveredWhereTheSceneIs) {
    // Half of the square [-a, a]^2 below the diagonal x + y = 0; the grid
    // spans the whole square.
    const double a = 100;
    kd.add_object({flat_triangle(-a, -a, a, -a, -a, a)});
    build();
    ASSERT_TRUE(gun.prepared());
    EXPECT_NEAR(D / gun.focus, a, 1e-6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(gun.dir[i], i == 2 ? -1 : 0);
        EXPECT_DOUBLE_EQ(gun.origin[i], i == 2 ? D : 0);
    }
    const int32_t n = 256;
    const auto covered = cell_set();
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t l = 0; l < n; ++l) {
            // Cells that touch the diagonal only at a corner may go either way.
            if (l + k == n) continue;
            ASSERT_EQ(covered.count({l, k}) == 1, l + k < n) << l << ", " << k;
        }
    }
    // Row by row, then by column.
    for (size_t i = 1; i < gun.cells.size(); ++i) {
        const aim_cell_t& p = gun.cells[i - 1];
        const aim_cell_t& q = gun.cells[i];
        ASSERT_TRUE(p.row < q.row || (p.row == q.row && p.column < q.column));
    }
    EXPECT_EQ(gun.cell_count, int32_t(gun.cells.size()));
    EXPECT_EQ(trace.lines, 0);
}

TEST_F(sun_light_test, AnObliqueSunAimsAtTheSceneAsItSeesIt) {
    // Sun from the south-east, 30 degrees up: a square floor is seen as a
    // parallelogram, and every covered cell lies over it.
    lvx_sky_c& sky = scene().atmosphere;
    const double el = 30 * pi / 180;
    set3(sky.sun_dir, std::cos(el) * std::sqrt(0.5), -std::cos(el) * std::sqrt(0.5), std::sin(el));
    orthonormal_basis(sky.sun_dir, sky.sun_u, sky.sun_v);
    kd.add_object({flat_triangle(-80, -80, 80, -80, 80, 80), flat_triangle(-80, -80, 80, 80, -80, 80)});
    build(32);
    ASSERT_TRUE(gun.prepared());
    // The centre ray of every covered cell passes within a cell's width of
    // the floor; the floor's centre is covered.
    const double cell_width = 2 * D / gun.focus / 32;
    for (const aim_cell_t& cell : gun.cells) {
        double e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = gun.dir[i] * gun.focus * 16 + gun.u[i] * (cell.column - 15.5) + gun.v[i] * (cell.row - 15.5);
        const double t = -gun.origin[2] / e[2];
        const double x = gun.origin[0] + t * e[0], y = gun.origin[1] + t * e[1];
        EXPECT_LE(std::max(std::abs(x), std::abs(y)), 80 + 2 * cell_width) << cell.column << ", " << cell.row;
    }
    EXPECT_EQ(cell_set().count({16, 16}), 1U);
}

TEST_F(sun_light_test, FacesWithACornerBehindTheDiscAndExcludedObjectsMarkNothing) {
    kd.add_object({flat_triangle(-100, -100, 100, -100, -100, 100)});
    build(64);
    const auto alone = cell_set();
    const double focus = gun.focus;

    // Two corners over the other half of the grid, one above the disc.
    kd.add_object({{{{100, 100, 0}, {100, 20, 0}, {0, 0, 2 * D}}}});
    kd.add_object({flat_triangle(-100, -100, 300, -100, -100, 300)}, EXCLUDE_CAMERA);
    build(64);
    EXPECT_EQ(cell_set(), alone);
    EXPECT_EQ(gun.focus, focus);
}

TEST_F(sun_light_test, OneCoveredCellHasTheSmallestLightFactor) {
    // A speck inside cell (200, 100) of the 256 grid, and a vertex no face
    // uses that spans the grid to 128 units either side of the centre.
    add_mesh({{128, 0, 0}, {72.2, -27.8, 0}, {72.6, -27.8, 0}, {72.2, -27.4, 0}}, {{1, 2, 3}});
    build();
    ASSERT_EQ(gun.cell_count, 1);
    EXPECT_EQ(gun.cells[0].column, 200);
    EXPECT_EQ(gun.cells[0].row, 100);
    const double side = D / gun.focus;
    EXPECT_NEAR(side, 128, 1e-6);
    EXPECT_DOUBLE_EQ(gun.light_factor, side * side * 4 / (pi * 65536));

    spectrum_t L, L_omega;
    double factor = 0;
    gun.evaluate(L, L_omega, factor);
    EXPECT_EQ(factor, gun.light_factor);
}

TEST_F(sun_light_test, ClearingUnpreparesAndBuildingAgainGivesTheSameCells) {
    kd.add_object({flat_triangle(-100, -60, 90, -100, -30, 100)});
    build(128);
    const auto first = gun.cells;
    const double factor = gun.light_factor;
    ASSERT_TRUE(gun.prepared());
    gun.clear();
    EXPECT_FALSE(gun.prepared());
    EXPECT_TRUE(gun.cells.empty());
    build(128);
    build(128);
    ASSERT_EQ(gun.cells.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(gun.cells[i].column, first[i].column);
        EXPECT_EQ(gun.cells[i].row, first[i].row);
    }
    EXPECT_EQ(gun.light_factor, factor);
    // Turned off between renders, the next build prepares nothing.
    scene().atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_SUN_USE, 0);
    build(128);
    EXPECT_FALSE(gun.prepared());
}

// Samples from a worker of its own; light paths start on the body's disc,
// heading for a random point of a covered cell.
class sun_light_sampling_test : public sun_light_test {
protected:
    struct start_t {
        path_vertex_t vertex;
        double x, y;  // grid position where the path crosses the aiming plane
    };

    start_t next() {
        worker.sampler.next_sample();
        start_t s;
        gun.sample(worker, s.vertex);
        // Where the path meets the aiming plane, in grid cells.
        const double* p = s.vertex.hit.position;
        const double* w = s.vertex.incoming;
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = p[i] - gun.origin[i];
        const double t = (D - vec3_dot(d, gun.dir)) / vec3_dot(w, gun.dir);
        for (int i = 0; i < 3; ++i) d[i] += t * w[i];
        const double h = 0.5 * gun.grid_size;
        s.x = vec3_dot(d, gun.u) * gun.focus * h / D + h;
        s.y = vec3_dot(d, gun.v) * gun.focus * h / D + h;
        return s;
    }

    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 3, nullptr};
};

TEST_F(sun_light_sampling_test, StartsOnTheDiscAndAimsIntoCoveredCells) {
    // The default sky's afternoon sun over an irregular scene off the origin.
    lvx_sky_c& sky = scene().atmosphere;
    sky.update();
    ASSERT_GT(sky.sun_dir[2], 0.5);
    kd.add_object({flat_triangle(900, 300, 1400, 350, 1000, 800, 40), flat_triangle(1000, 300, 1100, 300, 1050, 400, 300)});
    centre_at(1150, 550, 170);
    build();
    ASSERT_TRUE(gun.prepared());
    const auto covered = cell_set();
    const lvx_sky_c& s = scene().atmosphere;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gun.dir[i], -s.sun_dir[i], 1e-12);

    for (int32_t n = 0; n < 2000; ++n) {
        const start_t start = next();
        const path_vertex_t& v = start.vertex;
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = v.hit.position[i] - gun.origin[i];
        ASSERT_NEAR(vec3_dot(r, gun.dir), 0, 1e-6);
        ASSERT_LE(std::sqrt(vec3_dot(r, r)), s.sun_radius * (1 + 1e-12));
        for (int i = 0; i < 3; ++i) ASSERT_EQ(v.hit.normal[i], gun.dir[i]);
        ASSERT_NEAR(vec3_dot(v.incoming, v.incoming), 1, 1e-12);
        // Nearly parallel: within the grid's half diagonal of the light's
        // direction, plus the disc's own radius seen from the plane.
        const double cone = std::atan(std::sqrt(2.0) / gun.focus) + s.sun_radius / D;
        ASSERT_GE(vec3_dot(v.incoming, gun.dir), std::cos(cone));
        ASSERT_TRUE(in_covered_cell(covered, start.x, start.y)) << start.x << ", " << start.y;
        for (int k = 0; k < spectrum_bands; ++k)
            ASSERT_DOUBLE_EQ(v.throughput[k], s.sun_spectrum[k] * s.sun_solid_angle);
        ASSERT_EQ(v.light_factor, gun.light_factor);
    }
}

TEST_F(sun_light_sampling_test, TargetsSpreadEvenlyOverTheCoveredArea) {
    // The light factor is the covered area of the aiming plane over pi, so
    // the targets' density per unit area is 1 / (pi * factor) in every
    // covered cell.
    kd.add_object({flat_triangle(-100, -100, 100, -100, -100, 100)});
    const int32_t n = 16;
    build(n);
    ASSERT_TRUE(gun.prepared());
    const double cell_area = std::pow(2 * D / gun.focus / n, 2);
    EXPECT_NEAR(gun.light_factor, gun.cell_count * cell_area / pi, 1e-9 * gun.light_factor);

    const int32_t per_cell = 64;
    const int32_t count = per_cell * gun.cell_count;
    std::vector<int32_t> hits(size_t(n * n), 0);
    for (int32_t i = 0; i < count; ++i) {
        const start_t s = next();
        ASSERT_TRUE(s.x > -1e-6 && s.x < n + 1e-6 && s.y > -1e-6 && s.y < n + 1e-6);
        const int32_t l = std::clamp(int32_t(std::floor(s.x)), 0, n - 1);
        const int32_t k = std::clamp(int32_t(std::floor(s.y)), 0, n - 1);
        ++hits[size_t(k * n + l)];
    }
    for (const aim_cell_t& cell : gun.cells) {
        const double density = hits[size_t(cell.row * n + cell.column)] / double(count) / cell_area;
        EXPECT_NEAR(density * pi * gun.light_factor, 1, 0.25) << cell.column << ", " << cell.row;
    }
}

TEST_F(sun_light_sampling_test, AtNightTheMoonIsTheLight) {
    lvx_sky_c& sky = scene().atmosphere;
    set3(sky.sun_dir, 0, 0.8, -0.6);
    set3(sky.moon_dir, 0.6, 0, 0.8);
    set3(sky.moon_t, 0, 2, 0);  // the grid's axes are normalised, the disc's are the sky's
    set3(sky.moon_b, -0.8, 0, 0.6);
    for (int k = 0; k < spectrum_bands; ++k) sky.moon_spectrum[k] = 0.01 * (k + 1);
    sky.moon_solid_angle = 6.72e-5;
    sky.moon_radius = 12000;
    kd.add_object({flat_triangle(-100, -100, 100, -100, -100, 100)});
    build(64);
    ASSERT_TRUE(gun.prepared());
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(gun.dir[i], -sky.moon_dir[i]);
        EXPECT_DOUBLE_EQ(gun.u[i], i == 1 ? 1 : 0);
        EXPECT_DOUBLE_EQ(gun.v[i], sky.moon_b[i]);
    }

    double farthest = 0;
    for (int32_t n = 0; n < 200; ++n) {
        const path_vertex_t v = next().vertex;
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = v.hit.position[i] - gun.origin[i];
        // Along moon_t twice as far as its radius: the disc's axes are the sky's.
        farthest = std::max(farthest, std::abs(r[1]));
        ASSERT_LE(r[1] * r[1] / 4 + vec3_dot(r, sky.moon_b) * vec3_dot(r, sky.moon_b), 12000.0 * 12000 * (1 + 1e-9));
        ASSERT_DOUBLE_EQ(v.throughput[3], 0.04 * 6.72e-5);
    }
    EXPECT_GT(farthest, 12000);

    spectrum_t L, L_omega;
    double factor = 0;
    gun.evaluate(L, L_omega, factor);
    EXPECT_DOUBLE_EQ(L[15], 0.16);
    EXPECT_DOUBLE_EQ(L_omega[15], 0.16 * 6.72e-5);
    spectrum_t seen{};
    EXPECT_TRUE(gun.disc_radiance(sky.moon_dir, seen));
    EXPECT_DOUBLE_EQ(seen[0], 0.01);
    const double up[3] = {0, 0, 1};
    EXPECT_FALSE(gun.disc_radiance(up, seen));
}

TEST_F(sun_light_test, TheSunsDiscIsAbout0Point2655DegreesAcross) {
    lvx_sky_c& sky = scene().atmosphere;
    sky.sun_solid_angle = 6.7443e-5;
    for (int k = 0; k < spectrum_bands; ++k) sky.sun_spectrum[k] = 1000 + k;
    kd.add_object({flat_triangle(-100, -100, 100, -100, -100, 100)});
    build();
    struct case_t {
        double degrees;
        bool inside;
    };
    const case_t cases[] = {{0, true}, {0.1, true}, {0.2654, true}, {0.2656, false}, {1, false}, {90, false}, {180, false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * pi / 180;
        const double w[3] = {std::sin(a), 0, std::cos(a)};
        spectrum_t out{};
        EXPECT_EQ(gun.disc_radiance(w, out), c.inside);
        EXPECT_EQ(out[2], c.inside ? 1002 : 0);
    }

    // Without the sun, and before any build, eye rays see no disc.
    const double zenith[3] = {0, 0, 1};
    spectrum_t out{};
    lvx_gun_c unbuilt;
    EXPECT_FALSE(unbuilt.disc_radiance(zenith, out));
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_SUN_USE, 0);
    build();
    EXPECT_FALSE(gun.disc_radiance(zenith, out));
    spectrum_t L, L_omega;
    double factor = 1;
    gun.evaluate(L, L_omega, factor);
    EXPECT_EQ(L[0], 0);
    EXPECT_EQ(factor, 0);
}

TEST_F(sun_light_test, TheSunsLayerIsItsBlendingRow) {
    scene().atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_BLENDING, 5);
    kd.add_object({flat_triangle(-100, -100, 100, -100, -100, 100)});
    build();
    EXPECT_EQ(gun.layer, 5);
}

}  // namespace
