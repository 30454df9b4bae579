// An engine on the ray-traced back end handed a real-time scene: the scene
// is converted once (through the engine's converter) and linked, its
// tonemapping reaches the render, the engine camera is followed, and the
// window shows the render as the converged reference of the same room.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_wnd_rtrt.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "testing/hang_guard.h"
#include "testing/image_difference.h"
#include "testing/test_data_dir.h"
#include "ui/window_capture.h"
#include "ui/wnd_testing.h"

namespace {

TEST(SceneRenderRtrt, AnEngineOnTheRayTracedBackEndRendersTheSceneItIsHanded) {
    constexpr int32_t side = 128;
    win32_wnd_c parent;
    HWND shown = parent.create_window(test_instance(), nullptr, "rtrt", side + 40, side + 40, OZMSDK_WND_POPUP_PLAIN);
    ASSERT_NE(shown, nullptr);
    SetWindowPos(shown, HWND_TOPMOST, 600, 40, side + 40, side + 40, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(50);
    hal_wnd_rtrt_c window(test_instance());
    window.width = side;
    window.height = side;
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    auto* hal = static_cast<hal_rtrt_c*>(window.hal);

    ozm_engine_c engine;
    engine.hal = hal;
    engine.params.hal = OZMSDK_HAL_RTRT;
    engine.helper = new ozm_engine_helper_c(engine.hal, engine.mvp, &engine.res);
    const std::filesystem::path data_dir = lvx_test_data_dir;
    const std::string room = (data_dir / "scenes" / "room" / "room.lvx").string();
    int32_t conversions = 0;
    const ozm_scene_c* converted = nullptr;
    engine.rtrt_convert = [&](ozm_scene_c& from, lvx_scene_c& to, trace_c* log) {
        ++conversions;
        converted = &from;
        EXPECT_TRUE(to.load(room.c_str(), log));
    };

    // The real-time scene carries the room's own tonemapping.
    lvx_scene_c reference_scene;
    ASSERT_TRUE(reference_scene.load(room.c_str(), nullptr));
    const pblock_c& tone = reference_scene.tonemap.tone[TONEMAP_SET_MAIN];
    const pblock_c& lens = reference_scene.tonemap.lens[TONEMAP_SET_MAIN];
    ozm_scene_c scene;
    scene.vis_f.set_int(SCENE_SHOW_HELPERS, 0);
    scene.tonemapping.set_int(SCENE_ISO, tone.get_int(TONE_ISO_FILM));
    scene.tonemapping.set_int(SCENE_BURN, tone.get_int(TONE_BURN));
    scene.tonemapping.set_int(SCENE_GAMMA, tone.get_int(TONE_GAMMA));
    scene.lens.set_int(SCENE_USE_VIGNETTING, lens.get_int(TONEMAP_LENS_USE_VIGNETTING));
    scene.lens.set_int(SCENE_VIGNETTING, lens.get_int(TONEMAP_LENS_VIGNETTING));

    // The engine camera where the room's camera stands (eye (-1.5, -2.2,
    // 1.5) m looking at (0.5, 0.8, 0.6) m); 8192 units are 200 m.
    ozm_camera_c camera;
    const float units = 8192.0f / 200.0f;
    camera.set_O(ozmsdk_vec3_c(-1.5f * units, -2.2f * units, 1.5f * units));
    const ozmsdk_vec3_c forward = ozmsdk_vec3_c(2.0f, 3.0f, -0.9f).unit();
    const float level = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    camera.set_from_dir(forward, ozmsdk_vec3_c(forward.y / level, -forward.x / level, 0.0f));
    // Its field of view too, that of the room camera's 35 mm lens on 36 mm film.
    camera.hfov = float(2 * std::atan(18.0 / 35.0) * 180 / 3.14159265358979);
    engine.set_camera(camera, side, side);

    // The engine's frames until the render has passed two passes.
    const auto end = std::chrono::steady_clock::now() + hang_guard_left();
    do {
        window.begin_frame();
        engine.render_scene(scene);
        window.present();
        pump_messages(0);
    } while (hal->host().passes_x10() <= 20 && std::chrono::steady_clock::now() < end);
    ASSERT_GT(hal->host().passes_x10(), 20) << "the render restarted or never ran";
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(converted, &scene);
    EXPECT_EQ(*scene.render_link.lock(), hal);
    const tonemap_c& handed = hal->job().scene().tonemap;
    EXPECT_EQ(handed.tone[TONEMAP_SET_MAIN].get_int(TONE_GAMMA), scene.tonemapping.get_int(SCENE_GAMMA));
    EXPECT_EQ(hal->last_camera(), &engine.camera);
    hal->suspend();
    window.present();  // single pixels now

    img_c image;
    ASSERT_TRUE(win32_capture_window(window.hwnd, image, true));
    const std::string written = (std::filesystem::current_path() / "rtrt_engine_room.png").string();
    ASSERT_TRUE(image.save(written.c_str(), 0));
    img_c read, reference;
    ASSERT_TRUE(read.load(written.c_str()));
    ASSERT_TRUE(reference.load((data_dir / "images" / "room_unbiased.png").string().c_str()));
    ASSERT_EQ(read.w(), reference.w());
    ASSERT_EQ(read.h(), reference.h());
    const image_difference_t d = block_mean_difference(read, reference, 16);
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LT(d.largest, 6.0);

    // The scene's tonemapping follows every frame; a moved camera restarts
    // the render (its workers stay paused).
    scene.tonemapping.set_int(SCENE_ISO, 800);
    const uint64_t before = hal->host().samples();
    camera.set_O(camera.O + camera.X * 10.0f);
    engine.set_camera(camera, side, side);
    engine.render_scene(scene);
    EXPECT_LT(hal->host().samples(), before);
    EXPECT_EQ(handed.tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), 800);
    EXPECT_EQ(conversions, 1);

    window.shutdown();
    engine.hal = nullptr;
}

}  // namespace

#endif
