// The ray-traced back end fed by the real-time scene through the engine's
// hand-off: a scene built in code is converted by to_lvx_scene at the first
// sync and the render shows its glowing red panel against the black of a
// scene without sky.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/material/layer.h"
#include "render/material/layer_emitter.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/scene/camera.h"
#include "rt/world/entity_model.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "testing/hang_guard.h"

namespace {

constexpr float units_per_metre = 8192.0f / 200.0f;

// A red emitter, as a renderer material.
void make_red_lamp(material_c& material) {
    material.add_layer(LAYER_EMITTER);
    layer_c& layer = *material.layer(0);
    auto* colour = static_cast<spectrum_value_t*>(layer.blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_COLOR));
    colour->mode = SPECTRUM_MODE_RGBSL;
    colour->rgb = 0x0000FF;  // red in the low byte
    colour->update_spectrum();
    layer.blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 400.0f);
}

// A 2 x 2 m panel upright in the plane y = 0, centred 1 m above the
// origin, facing -y.
void add_panel(ozm_scene_c& scene, int32_t shader) {
    const int32_t index = scene.add_entity(OZMSDK_ENTITY_MODEL, "Panel", ozmsdk_vec3_c(0, 0, units_per_metre));
    auto& model = static_cast<ozm_entity_model_c&>(*scene.entity(OZMSDK_ENTITY_MODEL, index));
    model.create(1);
    ozm_entity_model_mesh_c& mesh = *model.meshes[0];
    mesh.create(4, 2);
    const float s = units_per_metre;
    const ozmsdk_vec3_c corners[4] = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}};
    for (int32_t k = 0; k < 4; ++k) {
        mdl_v_t& v = mesh.verts[size_t(k)];
        v.p = corners[k];
        v.n = ozmsdk_vec3_c(0, -1, 0);
        v.uv = ozmsdk_vec2_c(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
    }
    mesh.tris = {{{0, 1, 2}}, {{0, 2, 3}}};
    mesh.shader = shader;
}

// The red lamp panel as the only model, compiled.
void make_lamp_scene(ozm_scene_c& scene) {
    material_c lamp;
    make_red_lamp(lamp);
    add_panel(scene, scene.add_shader(lamp));
    trace_null_c quiet;
    scene.compile(&quiet);
}

// The engine on the back end, its camera 3 m in front of the panel looking
// at its centre, the window at the size given.
void face_the_panel(ozm_engine_c& engine, hal_rtrt_c& hal, int32_t width, int32_t height) {
    engine.hal = &hal;
    engine.params.hal = OZMSDK_HAL_RTRT;
    ozm_camera_c camera;
    camera.set_O(ozmsdk_vec3_c(0, -3 * units_per_metre, units_per_metre));
    camera.set_from_dir(ozmsdk_vec3_c(0, 1, 0), ozmsdk_vec3_c(1, 0, 0));
    engine.set_camera(camera, width, height);
    hal.begin_frame(width, height);
}

TEST(RtrtSceneConvert, TheEngineHandsTheRealTimeSceneToTheBackEndThroughToLvxScene) {
    ozm_scene_c scene;
    make_lamp_scene(scene);

    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    constexpr int32_t width = 64, height = 48;
    ozm_engine_c engine;
    face_the_panel(engine, hal, width, height);
    engine.render_scene_rtrt(scene);
    lvx_scene_c& render = hal.job().scene();
    EXPECT_EQ(*scene.render_link.lock(), &hal);
    ASSERT_EQ(render.frames.cnt(), 1);
    EXPECT_EQ(render.frames[0]->objects.cnt(), 1);
    EXPECT_EQ(render.materials.cnt(), 1);
    ASSERT_TRUE(hal.job().rendering());

    // Frames as the engine runs them: the window size first, then the
    // sync. The conversion set the render's size from the scene's own
    // resolution; the next frame puts the window's back. Eight passes' worth
    // of samples, so that every pixel has its own even when one worker's
    // share of a pass lags behind the others.
    const auto end = std::chrono::steady_clock::now() + hang_guard_left();
    do {
        hal.begin_frame(width, height);
        engine.render_scene_rtrt(scene);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (hal.host().samples() < uint64_t(8 * width * height) && std::chrono::steady_clock::now() < end);
    hal.suspend();
    ASSERT_GE(hal.host().samples(), uint64_t(8 * width * height));
    view.present();
    hal.shutdown();
    // Converted once: the later syncs kept the same render scene.
    EXPECT_EQ(render.frames[0]->objects.cnt(), 1);
    EXPECT_EQ(render.materials.cnt(), 1);

    // The panel fills the middle in red (pixels are blue, green, red); the
    // corners see nothing at all.
    const uint8_t* middle = view.image->pixel_at(width / 2, height / 2);
    EXPECT_GT(middle[2], 100);
    EXPECT_LT(middle[1], middle[2] / 2);
    EXPECT_LT(middle[0], middle[2] / 2);
    for (const int32_t x : {1, width - 2})
        for (const int32_t y : {1, height - 2}) {
            const uint8_t* corner = view.image->pixel_at(x, y);
            EXPECT_LT(corner[0] + corner[1] + corner[2], 10) << x << ", " << y;
        }
}

// A scene keeps no way to a back end that has gone: dropping a material on
// it later must not reach into the freed back end.
TEST(RtrtSceneConvert, TheSceneLetsGoOfABackEndThatHasGone) {
    ozm_scene_c scene;
    make_lamp_scene(scene);

    hal_rtrt_frame_c view;
    {
        hal_rtrt_c hal(&view);
        ozm_engine_c engine;
        face_the_panel(engine, hal, 16, 16);
        engine.render_scene_rtrt(scene);
        ASSERT_FALSE(scene.render_link.expired());
        hal.shutdown();
    }
    EXPECT_TRUE(scene.render_link.expired());
}

}  // namespace
