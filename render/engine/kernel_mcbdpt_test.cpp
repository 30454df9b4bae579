#include "render/engine/kernel_mcbdpt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/bdpt_paths.h"
#include "render/engine/kernel_mcbdpt_testing.h"
#include "render/engine/path_vertex.h"
#include "render/engine/ray_hit.h"
#include "render/engine/spectrum_math.h"
#include "render/material/brdf.h"
#include "render/material/layer_emitter.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"

namespace {

// The record values of the last sample, band means summed.
double recorded(const lvx_thread_c& worker) {
    double sum = 0;
    for (const light_sample_t& r : worker.light_samples) sum += spectrum_mean(r.value);
    return sum;
}

// The emitted radiance where the ray from origin along direction meets an
// emitter.
spectrum_t radiance_along(bdpt_test_scene_c& t, const double origin[3], const double direction[3]) {
    path_vertex_t v;
    t.scene.kdtree->intersect(v.hit, origin, direction, 0, -1.0, -1.0, nullptr);
    EXPECT_TRUE(v.hit.hit);
    v.brdf = v.hit.mesh->material->emitter_layer->brdf.get();
    spectrum_t radiance, weighted;
    t.scene.emitters.evaluate(t.worker, v, radiance, weighted);
    return radiance;
}

TEST(BdptKernel, a_seen_emitter_adds_its_radiance_times_the_camera_weight_in_its_layer_its_back_nothing) {
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front ? "front" : "back");
        bdpt_test_scene_c t;
        // A wall across the view, its front toward the camera at the origin.
        double wall[4][3] = {{-100, 20, -100}, {100, 20, -100}, {100, 20, 100}, {-100, 20, 100}};
        if (!front) std::swap(wall[1], wall[3]);
        t.add_quad(t.emitter("lamp", false), wall, 3);
        t.look({0, 0, 0}, {0, 20, 0});
        t.prepare();
        t.render_at(16.5, 12.5);

        const double origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
        const spectrum_t radiance = radiance_along(t, origin, ahead);
        EXPECT_GT(spectrum_mean(radiance), 0);
        if (front) {
            // The emitter's light paths share the eye subpath's layer, so
            // the sample is the only record.
            ASSERT_EQ(t.worker.light_samples.count(), 1);
            const light_sample_t& record = t.worker.light_samples[0];
            EXPECT_EQ(record.layer, 3);
            for (int b = 0; b < spectrum_bands; ++b)
                EXPECT_NEAR(record.value[b], radiance[b] * 0.5, 1e-9 * radiance[b]) << "band " << b;
        } else {
            // The eye subpath met no light: its record stays in layer 0 and
            // the emitter's light paths (layer 3) travel in one of their
            // own, both empty.
            ASSERT_EQ(t.worker.light_samples.count(), 2);
            EXPECT_EQ(t.worker.light_samples[0].layer, 3);
            EXPECT_EQ(t.worker.light_samples[1].layer, 0);
            for (const light_sample_t& record : t.worker.light_samples)
                for (int b = 0; b < spectrum_bands; ++b) EXPECT_EQ(record.value[b], 0.0) << "band " << b;
        }
    }
}

// A floor, a wall behind it and a small lamp facing down between them,
// seen from below the lamp so the camera sees all three.
void lit_corner(bdpt_test_scene_c& t) {
    double floor[4][3], lamp[4][3];
    horizontal(floor, -100, 100, -100, 100, 0, true);
    horizontal(lamp, -4, 4, -4, 4, 20, false);
    const double wall[4][3] = {{-100, 25, 0}, {100, 25, 0}, {100, 25, 60}, {-100, 25, 60}};
    material_c* white = t.diffuse("white", 0.8);
    t.add_quad(white, floor);
    t.add_quad(white, wall);
    t.add_quad(t.emitter("lamp", true), lamp, 2);
    t.look({0, -40, 12}, {0, 10, 14});
}

// A uniform sky map that the kernel samples as a light too; max_luminance
// 0 leaves the map without light to sample.
void uniform_sky(bdpt_test_scene_c& t, float value = 0.3f, float max_luminance = 1.0f) {
    pblock_c& environment = t.scene.environment_block;
    environment.set_int(MAPPING_USE, 1);
    environment.set_int(MAPPING_IBL, 1);
    auto& map = *static_cast<lvx_map_c*>(environment.custom_data(MAPPING_MAP));
    map.factor_block.set_int(MAP_ACTIVE, 1);
    auto submap = std::make_unique<test_submap_c>(test_submap_c::constant(value));
    submap->luminance = max_luminance;
    map.submap = std::move(submap);
}

// GCC names the address sanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define LVX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LVX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(LVX_ADDRESS_SANITIZER)
}  // namespace
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
// Allocations made on the calling thread while counting is on.
thread_local bool counting = false;
thread_local int64_t allocations = 0;
void count_allocation(const volatile void*, size_t) {
    if (counting) ++allocations;
}
void ignore_free(const volatile void*) {}
#endif

TEST(BdptKernel, a_sample_allocates_nothing_once_the_worker_lists_have_grown) {
#if !defined(LVX_ADDRESS_SANITIZER)
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free) != 0;
    ASSERT_TRUE(installed);
    bdpt_test_scene_c t;
    lit_corner(t);
    uniform_sky(t);
    t.prepare();
    std::mt19937 film(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t i = 0; i < 3000; ++i) t.render_at(u(film) * t.width, u(film) * t.height);
    allocations = 0;
    counting = true;
    for (int32_t i = 0; i < 3000; ++i) t.render_at(u(film) * t.width, u(film) * t.height);
    counting = false;
    EXPECT_EQ(allocations, 0);
#endif
}

// Lights with nothing to give: lamps of no power, a sky map whose maximum
// is 0 or that is black. No record of any sample is then other than a
// finite number, and the light that is there still arrives.
TEST(BdptKernel, lights_without_power_never_give_a_record_that_is_not_finite) {
    struct {
        const char* name;
        bool lamp_lit;     // lit_corner's lamp
        bool dark_lamp;    // another lamp, of no power, in view
        float sky;         // the sky map's value; none below 0
        float sky_maximum;
    } const cases[] = {
        {"dark lamp alone", false, false, -1, 1},
        {"dark lamp beside a lit one", true, true, -1, 1},
        {"sky map of maximum 0", true, false, 0.5f, 0},
        {"black sky map", true, false, 0, 1},
        {"dark lamp under a sky of maximum 0", false, true, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bdpt_test_scene_c t;
        lit_corner(t);
        auto dark = [](material_c* m) {
            m->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_EFFICACY, 0.0f);
            return m;
        };
        if (!c.lamp_lit) dark(t.scene.get_material("lamp"));
        if (c.dark_lamp) {
            double lamp[4][3];
            horizontal(lamp, -30, -20, -4, 4, 10, false);
            t.add_quad(dark(t.emitter("dark", true)), lamp, 4);
        }
        if (c.sky >= 0) uniform_sky(t, c.sky, c.sky_maximum);
        t.prepare();
        EXPECT_EQ(t.scene.environment_map.count, 0);
        std::mt19937 film(21);
        std::uniform_real_distribution<double> u(0, 1);
        double total = 0;
        for (int32_t i = 0; i < 1500; ++i) {
            t.render_at(u(film) * t.width, u(film) * t.height);
            for (const light_sample_t& r : t.worker.light_samples)
                for (double band : r.value.v) ASSERT_TRUE(std::isfinite(band)) << "sample " << i;
            total += recorded(t.worker);
        }
        if (c.lamp_lit || c.sky > 0)
            EXPECT_GT(total, 0);
        else
            EXPECT_EQ(total, 0);
    }
}

TEST(BdptKernel, paths_split_the_image_into_emitters_direct_and_indirect_light) {
    constexpr int32_t samples = 6000;
    double total[5] = {};
    const int32_t settings[5] = {BDPT_PATHS_FULL, BDPT_PATHS_EMITTERS, BDPT_PATHS_DIRECT, BDPT_PATHS_INDIRECT, 7};
    for (int32_t m = 0; m < 5; ++m) {
        bdpt_test_scene_c t;
        lit_corner(t);
        t.prepare(settings[m]);
        std::mt19937 film(5);
        std::uniform_real_distribution<double> u(0, 1);
        for (int32_t i = 0; i < samples; ++i) {
            const pixel_sample_t s = t.render_at(u(film) * t.width, u(film) * t.height);
            const double value = recorded(t.worker);
            total[m] += value;
            if (settings[m] != BDPT_PATHS_EMITTERS) continue;
            // Only what the camera ray met first: the lamp's own light. The
            // sample keeps the film point its ray went through; one drawn
            // outside the frame brings nothing.
            const bool inside = s.film_x >= 0 && s.film_x < t.width && s.film_y >= 0 && s.film_y < t.height;
            double origin[3], direction[3];
            t.camera->primary_ray(t.worker, origin, direction, s);
            ray_hit_t hit;
            t.scene.kdtree->intersect(hit, origin, direction, 0, -1.0, -1.0, nullptr);
            const bool lamp = inside && hit.hit && hit.mesh->material->emitter_layer;
            const double expected = lamp ? spectrum_mean(radiance_along(t, origin, direction)) * 0.5 : 0.0;
            ASSERT_NEAR(value, expected, 1e-9 * (1 + expected)) << "sample " << i;
        }
    }
    EXPECT_GT(total[1], 0);
    EXPECT_GT(total[2], total[1]);
    EXPECT_GT(total[3], 0);
    EXPECT_NEAR(total[0], total[2] + total[3], 0.05 * total[0]);
    EXPECT_EQ(total[4], 0);
}

// Irradiance at p on the floor from a lamp of radiance le over x0..x1 by
// y0..y1 at height h, facing down.
double lamp_irradiance(const double p[3], double le, double x0, double x1, double y0, double y1, double h) {
    constexpr int n = 24;
    const double dx = (x1 - x0) / n, dy = (y1 - y0) / n;
    double e = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = x0 + (i + 0.5) * dx - p[0], y = y0 + (j + 0.5) * dy - p[1], z = h - p[2];
            const double d2 = x * x + y * y + z * z;
            e += le * (z * z / d2) / d2 * dx * dy;
        }
    return e;
}

TEST(BdptKernel, a_diffuse_floor_under_a_lamp_converges_to_its_analytic_radiance) {
    bdpt_test_scene_c t;
    double floor[4][3], lamp[4][3];
    horizontal(floor, -400, 400, -400, 400, 0, true);
    horizontal(lamp, -2, 2, -2, 2, 10, false);
    constexpr double albedo = 0.5;
    t.add_quad(t.diffuse("floor", albedo), floor);
    t.add_quad(t.emitter("lamp", true), lamp);
    t.look({0, -30, 40}, {0, 0, 0});
    t.prepare();
    const double below[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    const double le = spectrum_mean(radiance_along(t, below, up));

    constexpr int32_t samples = 30000;
    std::mt19937 film(9);
    std::uniform_real_distribution<double> u(0, 1);
    double measured = 0, expected = 0;
    for (int32_t i = 0; i < samples; ++i) {
        const pixel_sample_t s = t.render_at(u(film) * t.width, u(film) * t.height);
        measured += recorded(t.worker);
        // The same camera ray, straight onto the floor.
        double origin[3], direction[3];
        t.camera->primary_ray(t.worker, origin, direction, s);
        ASSERT_LT(direction[2], 0);
        const double along = -origin[2] / direction[2];
        const double p[3] = {origin[0] + along * direction[0], origin[1] + along * direction[1], 0};
        expected += albedo / std::numbers::pi * lamp_irradiance(p, le, -2, 2, -2, 2, 10) * 0.5;
    }
    EXPECT_NEAR(measured / expected, 1.0, 0.04);
}

// The path camera - floor - wall - lamp, split between the subpaths in each
// way a strategy makes it.
class BdptWeights : public ::testing::Test {
protected:
    void SetUp() override {
        lit_corner(t);
        t.prepare();
        sample = bdpt_test_scene_c::at(16.5, 22.5);
        // Before its first sample the sampler reads 0 in every dimension:
        // the lens point, the lamp's and the sky's start points are fixed.
        double origin[3], direction[3];
        t.camera->primary_ray(t.worker, origin, direction, sample);
        for (int i = 0; i < 3; ++i) {
            C.incoming[i] = C.hit.normal[i] = direction[i];
            C.hit.position[i] = origin[i];
        }
        on_floor = vertex_along(origin, direction);
        const double to_wall[3] = {0.3, 0.8, 0.5};
        on_wall = vertex_along(on_floor.hit.position, to_wall);
        ASSERT_EQ(t.kernel.start_light_path(t.worker, lamp, 0) & 0xff, PATH_KIND_EMITTER);
    }

    path_vertex_t vertex_along(const double origin[3], const double direction[3]) {
        path_vertex_t v;
        double d[3] = {direction[0], direction[1], direction[2]};
        vec3_normalise(d);
        t.scene.kdtree->intersect(v.hit, origin, d, 1, -1.0, -1.0, nullptr);
        EXPECT_TRUE(v.hit.hit);
        v.brdf = v.hit.mesh->material->layer(0)->brdf.get();
        return v;
    }

    // The weight strategy `used` gets when the first s vertices of the path
    // are the eye subpath's and the others the light subpath's, last first.
    double weight(const std::vector<path_vertex_t>& path, int32_t s, int32_t used, const path_vertex_t& end,
                  int32_t kind) {
        const auto n = static_cast<int32_t>(path.size());
        t.worker.eye_vertices.assign(path.begin(), path.begin() + s);
        t.worker.light_vertices.clear();
        for (int32_t j = n - 1; j >= s; --j) t.worker.light_vertices.push_back(path[size_t(j)]);
        spectrum_t c = flat(1);
        t.kernel.path_contribution(t.worker, c, C, s, n - s, end, used, kind, sample, t.camera_weight);
        return spectrum_mean(c);
    }
    double weight(int32_t s, int32_t used) { return weight({on_floor, on_wall}, s, used, lamp, PATH_KIND_EMITTER); }

    bdpt_test_scene_c t;
    pixel_sample_t sample;
    path_vertex_t C, on_floor, on_wall, lamp;
};

// Every strategy able to make a path, for paths of one to three vertices
// ending at the lamp or the sky: the eye subpath alone, the light subpath
// seen by the camera, and each join between them.
TEST_F(BdptWeights, every_path_shares_a_weight_of_one_among_all_its_strategies) {
    const double to_floor[3] = {-0.2, -0.6, -0.7};
    const path_vertex_t back_on_floor = vertex_along(on_wall.hit.position, to_floor);
    const std::vector<path_vertex_t> paths[3] = {{on_floor}, {on_floor, on_wall}, {on_floor, on_wall, back_on_floor}};
    uniform_sky(t);
    trace_null_c trace;
    t.scene.environment_map.build(&trace, t.scene);
    path_vertex_t sky;
    ASSERT_EQ(t.kernel.start_light_path(t.worker, sky, 2), PATH_KIND_BACKGROUND);
    for (const int32_t kind : {PATH_KIND_EMITTER, PATH_KIND_BACKGROUND}) {
        const path_vertex_t& end = kind == PATH_KIND_EMITTER ? lamp : sky;
        for (const std::vector<path_vertex_t>& path : paths) {
            const auto n = static_cast<int32_t>(path.size());
            SCOPED_TRACE(testing::Message() << char(kind) << ", " << n << " vertices");
            std::vector<double> weights = {weight(path, n, -2, end, kind), weight(path, 0, -1, end, kind)};
            for (int32_t m = 0; m < n; ++m) weights.push_back(weight(path, m + 1, m, end, kind));
            double sum = 0;
            for (double w : weights) {
                EXPECT_GT(w, 0);
                EXPECT_TRUE(std::isfinite(w));
                sum += w;
            }
            EXPECT_NEAR(sum, 1.0, 1e-9);
        }
    }
}

// A sample's joins weigh on records made once for its whole subpaths: each
// join must get the weight its path gets from records made for that path
// alone, for every split of the subpaths, and again once the camera vertex
// has moved. Glossy surfaces make every value depend on both directions.
TEST_F(BdptWeights, records_made_once_per_subpath_weigh_each_join_as_its_own_path_does) {
    t.scene.get_material("white")->layer(0)->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 35);
    const double to_floor[3] = {-0.2, -0.6, -0.7};
    const double lamp_down[3] = {0.2, 0.5, -1};
    const double floor_to_wall[3] = {0.1, 0.9, 0.3};
    const std::vector<path_vertex_t> eye = {on_floor, on_wall, vertex_along(on_wall.hit.position, to_floor)};
    uniform_sky(t);
    trace_null_c trace;
    t.scene.environment_map.build(&trace, t.scene);
    path_vertex_t sky;
    ASSERT_EQ(t.kernel.start_light_path(t.worker, sky, 2), PATH_KIND_BACKGROUND);
    path_vertex_t moved = C;
    moved.hit.position[0] += 0.5;
    for (const int32_t kind : {PATH_KIND_EMITTER, PATH_KIND_BACKGROUND}) {
        const path_vertex_t& end = kind == PATH_KIND_EMITTER ? lamp : sky;
        const path_vertex_t first = vertex_along(lamp.hit.position, lamp_down);
        const std::vector<path_vertex_t> light = {first, vertex_along(first.hit.position, floor_to_wall)};
        for (const path_vertex_t* camera : {&C, &moved}) {
            const auto L = static_cast<int32_t>(eye.size());
            const auto T = static_cast<int32_t>(light.size());
            t.worker.eye_vertices = eye;
            t.worker.light_vertices = light;
            t.kernel.prepare_eye_weights(t.worker, C, sample);
            t.kernel.prepare_light_weights(t.worker, end);
            ASSERT_TRUE(t.kernel.prepare_light_end(t.worker, end, kind, t.camera_weight));
            struct join_t {
                int32_t s, t, used;
            };
            std::vector<join_t> joins;
            for (int32_t s = 1; s <= L; ++s) joins.push_back({s, 0, s - 1});
            for (int32_t j = 1; j <= T; ++j) joins.push_back({0, j, -1});
            for (int32_t s = 1; s <= L; ++s)
                for (int32_t j = 1; j <= T; ++j) joins.push_back({s, j, s - 1});
            std::vector<double> once;
            for (const join_t& join : joins) {
                spectrum_t c = flat(1);
                t.kernel.weigh(t.worker, c, *camera, join.s, join.t, end, join.used, kind, sample, nullptr);
                once.push_back(spectrum_mean(c));
            }
            // Joins within the floor or within the wall carry nothing, the
            // eight others something.
            EXPECT_GE(std::count_if(once.begin(), once.end(), [](double w) { return w > 0; }), 8);
            for (size_t i = 0; i < joins.size(); ++i) {
                const join_t& join = joins[i];
                SCOPED_TRACE(testing::Message() << char(kind) << (camera == &C ? "" : ", camera moved") << ", s "
                                                << join.s << ", t " << join.t);
                t.worker.eye_vertices.assign(eye.begin(), eye.begin() + join.s);
                t.worker.light_vertices.assign(light.begin(), light.begin() + join.t);
                spectrum_t c = flat(1);
                t.kernel.path_contribution(t.worker, c, *camera, join.s, join.t, end, join.used, kind, sample,
                                           t.camera_weight);
                EXPECT_EQ(once[i], spectrum_mean(c));
            }
        }
    }
}

TEST_F(BdptWeights, no_strategy_joins_at_a_mirror_vertex) {
    on_wall.scatter = 0;
    EXPECT_EQ(weight(1, 0), 0);
    EXPECT_EQ(weight(2, 1), 0);
    EXPECT_NEAR(weight(2, -2) + weight(0, -1), 1.0, 1e-9);
}

TEST_F(BdptWeights, a_join_needs_distance_and_both_surfaces_facing_it) {
    lvx_kernel_mcbdpt_c::visibility_t seen;
    const lvx_kernel_mcbdpt_c& k = t.kernel;
    const double* floor = on_floor.hit.position;
    const double* wall = on_wall.hit.position;
    EXPECT_TRUE(
        k.visibility(t.worker, on_floor, on_wall, floor, wall, on_floor.hit.normal, on_wall.hit.normal, 1, seen));
    EXPECT_GT(seen.cos_a, 0);
    EXPECT_GT(seen.cos_b, 0);
    EXPECT_FALSE(
        k.visibility(t.worker, on_floor, on_floor, floor, floor, on_floor.hit.normal, on_floor.hit.normal, 1, seen));
    // The wall seen from its back, and the floor from below.
    const double away[3] = {-on_wall.hit.normal[0], -on_wall.hit.normal[1], -on_wall.hit.normal[2]};
    EXPECT_FALSE(k.visibility(t.worker, on_floor, on_wall, floor, wall, on_floor.hit.normal, away, 1, seen));
    const double down[3] = {0, 0, -1};
    EXPECT_FALSE(k.visibility(t.worker, on_floor, on_wall, floor, wall, down, on_wall.hit.normal, 1, seen));
}

}  // namespace
