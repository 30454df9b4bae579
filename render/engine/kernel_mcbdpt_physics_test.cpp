// The unbiased kernel's images against physics: scenes rendered by the
// render job through a test host, their frames compared with what light
// transport says they must show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"
#include "render/material/vec3.h"
#include "render/scene/custom_spectrum_testing.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"

namespace {

// The smallest frame the resolution allows.
constexpr int32_t side = resolution_min;

material_c* flat_diffuse(lvx_scene_c& scene, const char* name, double albedo) {
    material_c* material = scene.get_material(name);
    material->add_layer_by_name("basic");
    set_flat(colour_row(material->layer(0)->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0), albedo);
    return material;
}

// Emits watts (intensity x efficacy x 0.004) over its mesh, one-sided.
material_c* flat_emitter(lvx_scene_c& scene, const char* name, double watts, double colour = 1.0) {
    material_c* material = scene.get_material(name);
    material->add_layer_by_name("emitter");
    pblock_c& emission = material->layer(0)->blocks[EMITTER_BLOCK_EMISSION];
    emission.set_int(EMISSION_UNITS, 1);
    emission.set_float(EMISSION_EFFICACY, 100.0f);
    emission.set_float(EMISSION_INTENSITY, float(watts / 0.4));
    set_flat(colour_row(material->layer(0)->blocks[EMITTER_BLOCK_COLOR], EMITTER_COLOR), colour);
    return material;
}

double luminance(const spectrum_t& s) {
    color3_t xyz;
    spectrum_to_xyz(s, xyz);
    return xyz[1];
}

spectrum_t flat(double value) {
    spectrum_t s;
    std::fill(std::begin(s.v), std::end(s.v), value);
    return s;
}

// One scene rendered by the bidirectional kernel into a full-precision
// frame of side x side pixels (times the supersampling), read back as
// averages.
class physics_render_c {
public:
    explicit physics_render_c(int32_t workers = 1, int32_t supersampling = 1)
        : host(engine, supersampling, FRAME_STORAGE_FULL) {
        set_seeded_bidirectional_render(scene, side, workers, 4711);
        scene.render_block.set_int(RENDER_ALPHA, 1);
        scene.sky_block.set_int(SCENE_SKY_USE, 0);
        frame = scene.add_frame();
    }

    void look(const double (&at)[3], const double (&target)[3]) { sample_camera(*frame, at, target); }

    lvx_object_c& add(const sample_mesh_t& mesh, material_c* material, int32_t layer = 0) {
        lvx_object_c& object = *sample_object(*frame, "Object");
        object.blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, layer);
        mesh.add_to(object, material);
        return object;
    }

    // Radiance `value` in every band from all around ("Power" 0.5 makes
    // the escape's 2 x "Power" scale 1); with ibl, from a uniform map the
    // kernel samples as a light.
    void uniform_environment(double value, bool ibl, float map_luminance = 1.0f) {
        pblock_c& block = scene.environment_block;
        block.set_int(MAPPING_USE, 1);
        block.set_float(MAPPING_POWER, 0.5f);
        block.set_int(MAPPING_IBL, ibl ? 1 : 0);
        set_flat(colour_row(block, MAPPING_COLOR), value);
        if (!ibl) return;
        auto& map = *static_cast<lvx_map_c*>(block.custom_data(MAPPING_MAP));
        map.factor_block.set_int(MAP_ACTIVE, 1);
        auto submap = std::make_unique<test_submap_c>(test_submap_c::constant(float(value)));
        submap->luminance = map_luminance;
        map.submap = std::move(submap);
    }

    // Renders that many passes and waits for the end.
    bool render(int32_t passes) {
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->limit_passes(passes);
        host.sample_limit = 0;
        engine.start("nopath", &trace, &host);
        if (!host.wait_until_idle()) return false;
        host.buffer.update_scale();
        return host.buffer.total_samples() >= uint64_t(passes) * side * side;
    }
    // Renders exactly that many samples, anywhere within a pass.
    bool render_samples(uint64_t samples) {
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->clear_limits();
        host.sample_limit = samples;
        engine.start("nopath", &trace, &host);
        if (!host.wait_until_idle()) return false;
        host.buffer.update_scale();
        return host.buffer.total_samples() == samples;
    }

    // The camera's exposure, which scales every value the kernel delivers;
    // the same in every band.
    double exposure() const {
        return static_cast<const lvx_camera_photographic_c*>(frame->cameras[0])->weight.v[0];
    }

    // The average Y of the square of b x b pixels at block (bx, by), in
    // one light layer or (layer -1) all of them.
    double block_y(int32_t layer, int32_t bx, int32_t by, int32_t b) const {
        double sum = 0;
        for (int32_t y = by * b; y < (by + 1) * b; ++y)
            for (int32_t x = bx * b; x < (bx + 1) * b; ++x) {
                if (layer >= 0) {
                    sum += host.buffer.get_color(FRAME_CHANNEL(layer), x, y)[1];
                    continue;
                }
                for (int32_t l = 0; l < frame_light_layers; ++l)
                    sum += host.buffer.get_color(FRAME_CHANNEL(l), x, y)[1];
            }
        return sum / (b * b);
    }
    double block_alpha(int32_t bx, int32_t by, int32_t b) const {
        double sum = 0;
        for (int32_t y = by * b; y < (by + 1) * b; ++y)
            for (int32_t x = bx * b; x < (bx + 1) * b; ++x)
                sum += host.buffer.get_scalar(FRAME_CHANNEL_ALPHA, x, y)[0];
        return sum / (b * b);
    }

    // Every value of every channel the frame has is a finite number.
    bool all_finite() const {
        for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
            const frame_channel_c* channel = host.buffer.channel(FRAME_CHANNEL(c));
            if (!channel) continue;
            const bool scalar = c == FRAME_CHANNEL_ALPHA || c == FRAME_CHANNEL_MATTE || c == FRAME_CHANNEL_DEPTH ||
                                c == FRAME_CHANNEL_MASK || c == FRAME_CHANNEL_AO;
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    const float f = scalar ? channel->get_scalar(x, y) : 0.0f;
                    const color3_t v = scalar ? color3_t{{f, f, f}} : channel->get(x, y);
                    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
                }
        }
        return true;
    }

    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
    lvx_frame_c* frame = nullptr;
};

// A metre cube at the origin, seen corner-on so three faces show at
// different angles, the environment around it.
sample_mesh_t cube() {
    sample_mesh_t mesh;
    const double lo[3] = {-0.5, -0.5, -0.5}, hi[3] = {0.5, 0.5, 0.5};
    mesh.box(lo, hi, false);
    return mesh;
}

// The cube standing on a square of floor: light bounces between them.
sample_mesh_t cube_on_floor() {
    sample_mesh_t mesh = cube();
    const double a[3] = {-1.5, -1.5, -0.5}, b[3] = {1.5, -1.5, -0.5}, c[3] = {1.5, 1.5, -0.5}, d[3] = {-1.5, 1.5, -0.5};
    mesh.quad(a, b, c, d);
    return mesh;
}

struct furnace_case_t {
    const char* name;
    bool ibl;
    double albedo;
    bool floor;
};

void PrintTo(const furnace_case_t& c, std::ostream* out) { *out << c.name; }

class WhiteFurnace : public ::testing::TestWithParam<furnace_case_t> {};

// Lit by nothing but a uniform environment, a diffuse convex body reflects
// albedo x the environment everywhere: a white one vanishes, a darker one is
// never brighter than what surrounds it. A white cube on a white floor
// vanishes too, though light bounces between them.
TEST_P(WhiteFurnace, a_diffuse_body_shows_its_albedo_times_the_environment) {
    const furnace_case_t& c = GetParam();
    physics_render_c r;
    r.uniform_environment(1.0, c.ibl);
    r.add(c.floor ? cube_on_floor() : cube(), flat_diffuse(r.scene, "Body", c.albedo));
    r.look({-1.2, -1.6, 1.0}, {0, 0, 0});
    ASSERT_TRUE(r.render(4));
    ASSERT_TRUE(r.all_finite());

    const double environment = luminance(flat(1.0)) * r.exposure();
    constexpr int32_t b = 16, blocks = side / b;
    int32_t body_blocks = 0, background_blocks = 0;
    for (int32_t by = 0; by < blocks; ++by)
        for (int32_t bx = 0; bx < blocks; ++bx) {
            // The frame's outer pixels miss what the filter spreads outside.
            if (bx == 0 || by == 0 || bx == blocks - 1 || by == blocks - 1) continue;
            const double alpha = r.block_alpha(bx, by, b);
            const double seen = r.block_y(-1, bx, by, b);
            EXPECT_LT(seen, environment * 1.05) << "block " << bx << ", " << by;
            // Blocks all body or all background; the others mix both through
            // the pixel filter.
            if (alpha > 0.999) {
                ++body_blocks;
                EXPECT_NEAR(seen / environment, c.albedo, c.ibl ? 0.05 : 0.02) << "block " << bx << ", " << by;
            } else if (alpha < 0.001) {
                ++background_blocks;
                EXPECT_NEAR(seen / environment, 1.0, 0.02) << "block " << bx << ", " << by;
            }
        }
    EXPECT_GE(body_blocks, 4);
    EXPECT_GE(background_blocks, c.floor ? 2 : 4);
}

INSTANTIATE_TEST_SUITE_P(Bdpt, WhiteFurnace,
                         ::testing::Values(furnace_case_t{"white", false, 1.0, false},
                                           furnace_case_t{"white_ibl", true, 1.0, false},
                                           furnace_case_t{"grey", false, 0.5, false},
                                           furnace_case_t{"grey_ibl", true, 0.5, false},
                                           furnace_case_t{"white_on_floor", false, 1.0, true},
                                           furnace_case_t{"white_on_floor_ibl", true, 1.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clear glass in a uniform environment turns light around without losing
// any: the ball vanishes, and so does the white floor it stands on, though
// much of its light passes the glass, where no join can reach it.
TEST(BdptPhysics, clear_glass_in_a_uniform_environment_vanishes) {
    physics_render_c r;
    r.uniform_environment(1.0, true);
    material_c* glass = r.scene.get_material("Glass");
    glass->add_layer_by_name("basic");
    layer_c* layer = glass->layer(0);
    layer->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
    layer->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 0.0f);
    set_flat(colour_row(layer->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0), 1.0);
    set_flat(colour_row(layer->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR1), 1.0);
    set_flat(colour_row(layer->blocks[BASIC_BLOCK_TRANSMITTANCE], TRANSMITTANCE_COLOR), 1.0);
    sample_mesh_t ball;
    const double centre[3] = {0, 0, 0};
    ball.sphere(centre, 0.5, 3);
    r.add(ball, glass);
    sample_mesh_t floor;
    const double a[3] = {-1.5, -1.5, -0.5}, b[3] = {1.5, -1.5, -0.5}, c[3] = {1.5, 1.5, -0.5},
                 d[3] = {-1.5, 1.5, -0.5};
    floor.quad(a, b, c, d);
    r.add(floor, flat_diffuse(r.scene, "Floor", 1.0));
    r.look({-1.2, -1.6, 1.0}, {0, 0, 0});
    ASSERT_TRUE(r.render(2));
    ASSERT_TRUE(r.all_finite());
    const double environment = luminance(flat(1.0)) * r.exposure();
    for (int32_t by = 1; by < 7; ++by)
        for (int32_t bx = 1; bx < 7; ++bx)
            EXPECT_NEAR(r.block_y(0, bx, by, 16) / environment, 1.0, 0.05) << "block " << bx << ", " << by;
}

// Lights with nothing to give - a lamp of no power, a sky map whose
// maximum is 0 - leave a frame of finite values, the sky then seen through
// its plain mapping.
TEST(BdptPhysics, lights_without_power_leave_every_frame_value_finite) {
    physics_render_c r;
    r.uniform_environment(0.5, true, 0.0f);
    r.add(cube_on_floor(), flat_diffuse(r.scene, "Body", 0.7));
    sample_mesh_t lamp;
    const double a[3] = {-0.3, -0.3, 1}, b[3] = {-0.3, 0.3, 1}, c[3] = {0.3, 0.3, 1}, d[3] = {0.3, -0.3, 1};
    lamp.quad(a, b, c, d);
    material_c* dark = flat_emitter(r.scene, "Dark", 10);
    dark->layer(0)->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_EFFICACY, 0.0f);
    r.add(lamp, dark, 3);
    r.look({-1.2, -1.6, 1.0}, {0, 0, 0});
    ASSERT_TRUE(r.render(1));
    EXPECT_TRUE(r.all_finite());
    EXPECT_GT(r.block_y(0, 0, 0, side), 0);
    EXPECT_EQ(r.block_y(3, 0, 0, side), 0);
}

// A closed room of grey walls around a cube, lit by three small lamps.
void lamp_room(physics_render_c& r, const int32_t (&layers)[3]) {
    material_c* grey = flat_diffuse(r.scene, "Walls", 0.3);
    sample_mesh_t room;
    const double lo[3] = {-2, -2, 0}, hi[3] = {2, 2, 2.5};
    room.box(lo, hi, true);
    r.add(room, grey);
    sample_mesh_t box;
    const double blo[3] = {0.2, 0.2, 0}, bhi[3] = {1, 1, 0.8};
    box.box(blo, bhi, false);
    r.add(box, grey);
    // Down from the ceiling, into the room from a wall, up from the floor.
    const double lamps[3][4][3] = {
        {{-0.8, -0.8, 2.49}, {-0.8, -0.4, 2.49}, {-0.4, -0.4, 2.49}, {-0.4, -0.8, 2.49}},
        {{1.99, -1, 1}, {1.99, -1, 1.4}, {1.99, -0.6, 1.4}, {1.99, -0.6, 1}},
        {{-1.5, 1, 0.01}, {-1.2, 1, 0.01}, {-1.2, 1.3, 0.01}, {-1.5, 1.3, 0.01}},
    };
    const double watts[3] = {40, 25, 15};
    for (int32_t i = 0; i < 3; ++i) {
        sample_mesh_t lamp;
        lamp.quad(lamps[i][0], lamps[i][1], lamps[i][2], lamps[i][3]);
        const char* names[3] = {"Lamp0", "Lamp1", "Lamp2"};
        r.add(lamp, flat_emitter(r.scene, names[i], watts[i]), layers[i]);
    }
    r.look({-1.7, -1.7, 1.6}, {0.5, 0.5, 0.8});
}

// Light layers only sort the light: the layers of a room whose lamps lie on
// three of them add up to the room with every lamp on one.
TEST(BdptPhysics, light_layers_add_up_to_one_layer_holding_every_lamp) {
    physics_render_c split, joined;
    lamp_room(split, {1, 4, 7});
    lamp_room(joined, {2, 2, 2});
    ASSERT_TRUE(split.render(1));
    ASSERT_TRUE(joined.render(1));
    ASSERT_TRUE(split.all_finite());
    ASSERT_TRUE(joined.all_finite());

    constexpr int32_t b = side;
    for (const int32_t layer : {1, 4, 7}) EXPECT_GT(split.block_y(layer, 0, 0, b), 0) << "layer " << layer;
    for (const int32_t layer : {0, 2, 3, 5, 6, 8, 9}) EXPECT_EQ(split.block_y(layer, 0, 0, b), 0) << "layer " << layer;
    for (const int32_t layer : {0, 1, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(joined.block_y(layer, 0, 0, b), 0) << "layer " << layer;
    // Both renders draw the same numbers: the host keeps exactly the samples
    // up to the limit.
    EXPECT_NEAR(split.block_y(-1, 0, 0, b) / joined.block_y(2, 0, 0, b), 1.0, 0.003);
    for (int32_t by = 0; by < 8; ++by)
        for (int32_t bx = 0; bx < 8; ++bx)
            EXPECT_NEAR(split.block_y(-1, bx, by, 16) / joined.block_y(2, bx, by, 16), 1.0, 0.02)
                << "block " << bx << ", " << by;
}

// A lamp seen face-on shows its power spread over its area, times its
// colour and the camera's exposure.
TEST(BdptPhysics, a_lamp_seen_directly_shows_power_over_area_times_colour) {
    physics_render_c r;
    constexpr double watts = 50, colour = 0.7, half = 3;  // metres: fills the view
    sample_mesh_t panel;
    const double a[3] = {-half, 2, -half}, b[3] = {-half, 2, half}, c[3] = {half, 2, half}, d[3] = {half, 2, -half};
    panel.quad(a, d, c, b);  // facing -y, toward the camera
    r.add(panel, flat_emitter(r.scene, "Panel", watts, colour), 3);
    r.look({0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(r.render(4));
    ASSERT_TRUE(r.all_finite());

    const double area = 2 * half * 2 * half;  // emitters spread "Watt" over square metres
    const double expected = luminance(flat(colour * watts / area)) * r.exposure();
    for (int32_t by = 1; by < 7; ++by)
        for (int32_t bx = 1; bx < 7; ++bx)
            EXPECT_NEAR(r.block_y(3, bx, by, 16) / expected, 1.0, 0.01) << "block " << bx << ", " << by;
    EXPECT_EQ(r.block_y(0, 0, 0, side), 0);
}

// The same lamp, pixel by pixel: every pixel, the frame's edge and corners
// included, shows exactly that value at every supersampling, after whole
// passes and stopped within the first: every sample of an even region
// brings the same, whatever its place in the pixel's filter (which folds
// at the frame's edge), and a pixel without a sample yet shows its nearest
// sampled pixel's.
TEST(BdptPhysics, a_lamp_filling_the_view_renders_every_pixel_alike_to_the_frame_s_edge_at_any_stop) {
    for (const int32_t s : {1, 2, 3}) {
        for (const bool whole : {true, false}) {
            SCOPED_TRACE("supersampling " + std::to_string(s) + (whole ? ", whole passes" : ", 0.3 pass"));
            physics_render_c r(1, s);
            constexpr double watts = 50, half = 3;
            sample_mesh_t panel;
            const double a[3] = {-half, 2, -half}, b[3] = {-half, 2, half}, c[3] = {half, 2, half},
                         d[3] = {half, 2, -half};
            panel.quad(a, d, c, b);
            r.add(panel, flat_emitter(r.scene, "Panel", watts), 3);
            r.look({0, 0, 0}, {0, 1, 0});
            const uint64_t pass = uint64_t(side) * side * uint64_t(s) * uint64_t(s);
            ASSERT_TRUE(whole ? r.render(s == 1 ? 2 : 1) : r.render_samples(pass * 3 / 10));

            const double expected = luminance(flat(watts / (2 * half * 2 * half))) * r.exposure();
            const frame_c& frame = r.host.buffer;
            int32_t off = 0;
            for (int32_t y = 0; y < frame.height(); ++y)
                for (int32_t x = 0; x < frame.width(); ++x) {
                    const double value = frame.get_color(FRAME_CHANNEL(3), x, y)[1];
                    if (std::fabs(value / expected - 1) > 1e-4 && ++off <= 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << value << " against " << expected;
                }
            EXPECT_EQ(off, 0);
        }
    }
}

// The inside of a sphere of radius 2 m, flat facets facing in; the facets
// of the cap above z_cap go to cap, the others to wall. Returns the cap's
// share of the area and its area in square metres.
double inward_sphere(sample_mesh_t& wall, sample_mesh_t& cap, double z_cap, double& cap_square_metres) {
    sample_mesh_t sphere;
    const double centre[3] = {0, 0, 0};
    sphere.sphere(centre, 2, 3);
    double cap_area = 0, area = 0;
    for (size_t t = 0; t < sphere.corners.size(); t += 3) {
        sample_mesh_t::corner_t a = sphere.corners[t], b = sphere.corners[t + 2], c = sphere.corners[t + 1];
        double e1[3], e2[3], n[3];
        for (int i = 0; i < 3; ++i) {
            e1[i] = b.p[i] - a.p[i];
            e2[i] = c.p[i] - a.p[i];
        }
        vec3_cross(e1, e2, n);
        const double facet = std::sqrt(vec3_dot(n, n)) / 2;
        vec3_normalise(n);
        for (sample_mesh_t::corner_t* corner : {&a, &b, &c}) std::copy(n, n + 3, corner->n);
        const bool in_cap = (a.p[2] + b.p[2] + c.p[2]) / 3 > z_cap;
        (in_cap ? cap : wall).triangle(a, b, c);
        (in_cap ? cap_area : area) += facet;
    }
    cap_square_metres = cap_area;
    return cap_area / (area + cap_area);
}

// An integrating sphere: a grey inside lit by a glowing cap. Every wall
// point gathers the same light from all the sphere, directly and after any
// number of bounces, so the walls' radiance is albedo x f x Le / (1 -
// albedo x (1 - f)) for a cap of radiance Le over the fraction f of the
// area.
TEST(BdptPhysics, the_walls_of_an_integrating_sphere_gather_every_bounce) {
    physics_render_c r;
    constexpr double albedo = 0.3, watts = 30;
    sample_mesh_t wall, cap;
    double cap_area = 0;
    const double f = inward_sphere(wall, cap, 1.6, cap_area);
    ASSERT_GT(f, 0.05);
    ASSERT_LT(f, 0.2);
    r.add(wall, flat_diffuse(r.scene, "Wall", albedo));
    r.add(cap, flat_emitter(r.scene, "Cap", watts));
    r.look({0, 0, -0.5}, {1, 0.2, -1.2});
    ASSERT_TRUE(r.render(1));
    ASSERT_TRUE(r.all_finite());

    const double le = watts / cap_area;
    const double expected = luminance(flat(albedo * f * le / (1 - albedo * (1 - f)))) * r.exposure();
    for (int32_t by = 1; by < 7; ++by)
        for (int32_t bx = 1; bx < 7; ++bx)
            EXPECT_NEAR(r.block_y(0, bx, by, 16) / expected, 1.0, 0.06) << "block " << bx << ", " << by;
    EXPECT_NEAR(r.block_y(0, 0, 0, side) / expected, 1.0, 0.015);
}

// Irradiance at a floor point from a lamp of radiance le over x0..x1 by
// y0..y1 at height h (scene units), facing down.
double lamp_irradiance(double px, double py, double le, double x0, double x1, double y0, double y1, double h) {
    constexpr int n = 16;
    const double dx = (x1 - x0) / n, dy = (y1 - y0) / n;
    double e = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = x0 + (i + 0.5) * dx - px, y = y0 + (j + 0.5) * dy - py;
            const double d2 = x * x + y * y + h * h;
            e += le * (h * h / d2) / d2 * dx * dy;
        }
    return e;
}

// A small lamp over a wide floor, seen from straight above: the floor's
// radiance follows the lamp's light with the inverse square of the distance
// and the cosines at both ends, from the spot below the lamp out to where
// it has fallen to a tenth.
TEST(BdptPhysics, a_floor_under_a_lamp_falls_off_with_distance_squared_and_the_cosines) {
    physics_render_c r;
    constexpr double albedo = 0.5, watts = 20, half = 0.05, height = 1, eye = 3;
    sample_mesh_t floor;
    const double f0[3] = {-8, -8, 0}, f1[3] = {8, -8, 0}, f2[3] = {8, 8, 0}, f3[3] = {-8, 8, 0};
    floor.quad(f0, f1, f2, f3);
    r.add(floor, flat_diffuse(r.scene, "Floor", albedo));
    sample_mesh_t lamp;
    const double l0[3] = {-half, -half, height}, l1[3] = {-half, half, height}, l2[3] = {half, half, height},
                 l3[3] = {half, -half, height};
    lamp.quad(l0, l1, l2, l3);  // facing down
    r.add(lamp, flat_emitter(r.scene, "Lamp", watts));
    r.look({0, 0, eye}, {0, 1e-4, 0});
    // Every pixel's samples are independent of its neighbours', so a block's
    // mean converges as that of independent samples.
    ASSERT_TRUE(r.render(16));
    ASSERT_TRUE(r.all_finite());

    // Radiance from the power over square metres; geometry in scene units.
    const double u = units_per_metre, h = height * u, area = 4 * half * half * u * u;
    const double le = watts / (4 * half * half);
    const double film_distance =
        static_cast<const lvx_camera_photographic_c*>(r.frame->cameras[0])->film_distance;
    // A block's pixel centres on the floor, about the spot below the lamp.
    constexpr int32_t b = 8, blocks = side / b;
    const double scale = luminance(flat(1.0)) * r.exposure() * albedo / std::numbers::pi;
    double lowest = 1;
    for (int32_t by = 1; by < blocks - 1; ++by)
        for (int32_t bx = 1; bx < blocks - 1; ++bx) {
            // The lamp's dark back hides the middle.
            if (std::abs(2 * bx + 1 - blocks) <= 1 && std::abs(2 * by + 1 - blocks) <= 1) continue;
            double expected = 0;
            for (int32_t y = by * b; y < (by + 1) * b; ++y)
                for (int32_t x = bx * b; x < (bx + 1) * b; ++x) {
                    const double fx = (x + 0.5 - side / 2.0) / (side / 2.0), fy = (y + 0.5 - side / 2.0) / (side / 2.0);
                    const double px = fx * eye * u / film_distance, py = fy * eye * u / film_distance;
                    expected += lamp_irradiance(px, py, le, -half * u, half * u, -half * u, half * u, h);
                }
            expected *= scale / (b * b);
            lowest = std::min(lowest, expected / (scale * le * area / (h * h)));
            EXPECT_NEAR(r.block_y(0, bx, by, b) / expected, 1.0, 0.05) << "block " << bx << ", " << by;
        }
    EXPECT_LT(lowest, 0.12);
}

// Camera rays that miss see the background; the body sees the environment
// it reflects, not the background.
TEST(BdptPhysics, camera_rays_that_miss_see_the_background_over_the_environment) {
    physics_render_c r;
    r.uniform_environment(1.0, false);
    r.scene.background_block.set_int(MAPPING_USE, 1);
    r.scene.background_block.set_float(MAPPING_POWER, 0.5f);
    set_flat(colour_row(r.scene.background_block, MAPPING_COLOR), 0.3);
    r.add(cube(), flat_diffuse(r.scene, "Body", 0.5));
    r.look({-1.2, -1.6, 1.0}, {0, 0, 0});
    ASSERT_TRUE(r.render(2));
    ASSERT_TRUE(r.all_finite());

    const double environment = luminance(flat(1.0)) * r.exposure();
    constexpr int32_t b = 16, blocks = side / b;
    int32_t body = 0, background = 0;
    for (int32_t by = 1; by < blocks - 1; ++by)
        for (int32_t bx = 1; bx < blocks - 1; ++bx) {
            const double alpha = r.block_alpha(bx, by, b);
            const double seen = r.block_y(0, bx, by, b) / environment;
            if (alpha > 0.999) {
                ++body;
                EXPECT_NEAR(seen, 0.5, 0.01) << "block " << bx << ", " << by;
            } else if (alpha < 0.001) {
                ++background;
                EXPECT_NEAR(seen, 0.3, 0.006) << "block " << bx << ", " << by;
            }
        }
    EXPECT_GE(body, 4);
    EXPECT_GE(background, 4);
}

// The physical sky's sun lights a level floor with its radiance times its
// solid angle and the cosine of its zenith angle, all in the sun's own light
// layer; switched off, it brings no light at all.
TEST(BdptPhysics, the_sun_lights_its_layer_by_its_irradiance_and_switched_off_brings_nothing) {
    for (const bool sun : {true, false}) {
        SCOPED_TRACE(sun ? "sun on" : "sun off");
        physics_render_c r;
        r.scene.sky_block.set_int(SCENE_SKY_USE, 1);
        pblock_c& sky = r.scene.atmosphere.blocks[SKY_BLOCK_SUN];
        sky.set_int(SKY_SUN_USE, sun ? 1 : 0);
        sky.set_int(SKY_HOUR, 14);
        sky.set_int(SKY_BLENDING, 5);
        r.scene.atmosphere.update();
        constexpr double albedo = 0.5;
        sample_mesh_t ground;
        const double a[3] = {-20, -20, 0}, b[3] = {20, -20, 0}, c[3] = {20, 20, 0}, d[3] = {-20, 20, 0};
        ground.quad(a, b, c, d);
        r.add(ground, flat_diffuse(r.scene, "Ground", albedo));
        r.look({0, -1, 3}, {0, 0, 0});
        ASSERT_TRUE(r.render(2));
        ASSERT_TRUE(r.all_finite());
        EXPECT_GT(r.block_y(0, 0, 0, side), 0);  // the sky's light
        if (!sun) {
            EXPECT_EQ(r.block_y(5, 0, 0, side), 0);
            continue;
        }
        const lvx_sky_c& sky_light = r.scene.atmosphere;
        ASSERT_GT(sky_light.sun_dir[2], 0.1);
        spectrum_t irradiance = sky_light.sun_spectrum;
        for (double& band : irradiance.v) band *= sky_light.sun_solid_angle * sky_light.sun_dir[2];
        const double expected = luminance(irradiance) * albedo / std::numbers::pi * r.exposure();
        for (int32_t by = 1; by < 7; ++by)
            for (int32_t bx = 1; bx < 7; ++bx)
                EXPECT_NEAR(r.block_y(5, bx, by, 16) / expected, 1.0, 0.04) << "block " << bx << ", " << by;
    }
}

}  // namespace
