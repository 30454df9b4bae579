// A model drawn by the engine on a Direct3D 10 device: a square of one
// flat material in the decal view, read back from the back buffer against
// the decal shading computed here.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "render/material/layer_basic.h"
#include "render/scene/custom_spectrum.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/hal_dx10_testing.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"

namespace {

// A square of half side 0.5 facing +z, both windings, so that whichever
// faces the rasterizer culls the square stays covered.
void make_square(ozm_entity_model_mesh_c& mesh) {
    mesh.create(4, 4);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        mdl_v_t& v = mesh.verts[size_t(i)];
        v.p = {corners[i][0], corners[i][1], 0};
        v.uv = {corners[i][0] + 0.5f, corners[i][1] + 0.5f};
        v.n = {0, 0, 1};
        v.t = {1, 0, 0};
        v.b = {0, 1, 0};
    }
    mesh.tris = {{{0, 1, 2}}, {{0, 2, 3}}, {{0, 2, 1}}, {{0, 3, 2}}};
}

TEST(MaterialDrawDx10, AFlatMaterialShowsItsDecalShadeInsideTheModelAndTheClearColourOutside) {
    dx10_test_window_t test;
    if (!test.create(64, 64)) GTEST_SKIP() << "no Direct3D 10 device";
    hal_wnd_dx10_c& window = test.window;
    ozm_engine_c engine;
    engine.hal = window.hal;
    // The shader set and a wrapping sampler are all the decal view needs (the
    // engine's other resources include a pre-pass shader that discards,
    // which the Direct3D 10 compiler here refuses).
    ASSERT_TRUE(engine_build_shader_set(*engine.hal, engine.shaders));
    engine.res.smp_wrap = engine.hal->add_sampler_state(HAL_FILTER_LINEAR, false, false, false, 0);
    ASSERT_GE(engine.res.smp_wrap, 0);

    ozm_scene_c scene;
    material_c white;
    white.add_layer(LAYER_BASIC);
    auto* colour = static_cast<spectrum_value_t*>(
        white.layer(0)->blocks[BASIC_BLOCK_REFLECTANCE].custom_data(REFLECTANCE_COLOR0));
    for (double& band : colour->spectrum.v) band = 10;  // far above white: every byte 255
    scene.add_shader(white);
    scene.shd.set_int(SCENE_SHD_MODE, 1);  // decal
    ozm_entity_model_c model;
    model.create(1);
    make_square(*model.meshes[0]);
    model.meshes[0]->shader = 0;
    engine.scene = &scene;
    // Moved right by a quarter of the view and to depth 0.5: the square
    // covers columns 24..55 and rows 16..47. Read transposed, the matrix
    // would leave it in the middle.
    const float view_projection[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1};
    std::copy(view_projection, view_projection + 16, engine.mvp);

    window.begin_frame();
    hal_c& hal = *window.hal;
    hal.change_to_main_target();
    const float blue[4] = {0, 0, 1, 1};
    hal.clear(true, true, blue, 1);
    model.draw(&engine, 0);
    ASSERT_TRUE(model.built);
    const std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
    ASSERT_EQ(pixels.size(), 64u * 64u);

    // Decal: c = saturate((N.x + N.y + N.z) 0.577 0.45 + 0.55) with N = (0, 0, 1),
    // then (texel c)^2.2 with the texel 1.
    const double shade = std::pow(0.577 * 0.45 + 0.55, 2.2) * 255;
    for (int y : {20, 32, 44}) {
        for (int x : {28, 40, 52}) {
            const rgba8_t p = pixels[size_t(y) * 64 + size_t(x)];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[size_t(k)], shade, 1.5) << x << "," << y << " channel " << k;
        }
    }
    const rgba8_t blue_pixel = {0, 0, 255, 255};
    for (int x : {2, 18, 60}) EXPECT_EQ(pixels[32 * 64 + size_t(x)], blue_pixel) << x;
    for (int y : {2, 61}) EXPECT_EQ(pixels[size_t(y) * 64 + 40], blue_pixel) << y;
    window.shutdown();
}

}  // namespace

#endif
