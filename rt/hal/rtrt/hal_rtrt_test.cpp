// The ray-traced back end as the engine drives it: creators that answer 0,
// its status line, the frame that follows the window's size, the render it
// starts and the camera it follows.

#include "rt/hal/rtrt/hal_rtrt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/os.h"
#include "render/engine/engine.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/scene/camera.h"
#include "testing/hang_guard.h"
#include "testing/trace_lines.h"

namespace {

class HalRtrtTest : public ::testing::Test {
protected:
    std::string status() {
        char text[128];
        hal.status_text(text, sizeof text);
        return text;
    }
    const lvx_resolution_c& resolution() {
        return *static_cast<const lvx_resolution_c*>(hal.job().scene().output_block.custom_data(OUTPUT_RESOLUTION));
    }
    // Waits until the render has added samples; false once the hang guard has passed.
    bool wait_for_samples(uint64_t at_least) {
        const auto end = std::chrono::steady_clock::now() + hang_guard_left();
        while (hal.host().samples() < at_least) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    hal_rtrt_frame_c view;
    hal_rtrt_c hal{&view};
};

TEST_F(HalRtrtTest, CreatesNothingAnswering0AndShowsNoProgressBeforeARender) {
    EXPECT_EQ(view.owner, &hal);
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    const ozmsdk_format_desc_t element{0, 1, 0, 3};
    EXPECT_EQ(hal.create_texture(&image, 0), 0);
    EXPECT_EQ(hal.add_texture(&image, true, 0), 0);
    EXPECT_EQ(hal.add_shader("s", "v", nullptr, "f", nullptr), 0);
    EXPECT_EQ(hal.add_render_target(64, 64, OZMSDK_IMG_FORMAT_RGBA8, 1, 0), 0);
    EXPECT_EQ(hal.add_render_depth(64, 64, HAL_FORMAT_DEPTH24, 1, 0), 0);
    EXPECT_EQ(hal.add_vertex_format(&element, 1, 0), 0);
    EXPECT_EQ(hal.add_vertex_buffer(48, HAL_BUFFER_STATIC, nullptr), 0);
    EXPECT_EQ(hal.add_index_buffer(6, 2, HAL_BUFFER_STATIC, nullptr), 0);
    EXPECT_EQ(hal.add_sampler_state(HAL_FILTER_LINEAR, true, true, true, 0), 0);
    EXPECT_EQ(hal.add_blend_state(HAL_BLEND_ONE, HAL_BLEND_ZERO, HAL_BLEND_OP_ADD, 15), 0);
    EXPECT_EQ(hal.add_depth_state(true, true, HAL_CMP_LESS_EQUAL), 0);
    EXPECT_EQ(hal.add_rasterizer_state(HAL_CULL_NONE, HAL_FILL_SOLID, true), 0);
    hal.create_default_states();
    EXPECT_EQ(hal.defaults.smp_nearst_c, 0);
    EXPECT_EQ(hal.defaults.dep_no_write, 0);
    char text[128];
    hal.stats_text(text, sizeof text);
    EXPECT_STREQ(text, "TX: 0 SH: 0 VB: 0 IB: 0 VF: 0 SS: 0 BS: 0 DS: 0 RS: 0");
    EXPECT_EQ(status(), "Passes: 0.0 at 0.0 Ksamples/s");
    // Without a render these change nothing.
    hal.suspend();
    hal.resume();
    hal.shutdown();
    EXPECT_FALSE(hal.job().rendering());
}

TEST_F(HalRtrtTest, StatusLineShowsPassesAndSpeedInTenths) {
    hal.begin_frame(100, 100);
    rtrt_context_c& host = hal.host();
    for (int32_t i = 0; i < 12345; ++i) host.sample_done(0, 0, 0);  // 1.2345 passes
    const std::string line = status();
    // The speed depends on the clock (its figures: RtrtContext tests).
    int passes = 0, tenths = 0, speed = 0, speed_tenths = 0;
    char unit[32] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "Passes: %d.%d at %d.%d %31s", &passes, &tenths, &speed, &speed_tenths, unit),
              5)
        << line;
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(tenths, 2);
    EXPECT_GE(speed * 10 + speed_tenths, 1) << line;
    EXPECT_LE(speed_tenths, 9);
    EXPECT_STREQ(unit, "Ksamples/s");
}

TEST_F(HalRtrtTest, FrameAndImageFollowTheWindowSizeRoundedUpTo4) {
    hal.begin_frame(641, 479);
    ASSERT_NE(view.image, nullptr);
    EXPECT_EQ(view.image->w(), 644);
    EXPECT_EQ(view.image->h(), 480);
    EXPECT_EQ(hal.host().frame()->width(), 644);
    EXPECT_EQ(hal.host().frame()->height(), 480);
    EXPECT_EQ(resolution().res_block.get_int(RESOLUTION_WIDTH), 644);
    EXPECT_EQ(resolution().res_block.get_int(RESOLUTION_HEIGHT), 480);

    // The same size, rounded or not, keeps what was rendered.
    hal.host().sample_done(0, 0, 0);
    const img_c* image = view.image.get();
    hal.begin_frame(644, 477);
    EXPECT_EQ(view.image.get(), image);
    EXPECT_EQ(hal.host().samples(), 1u);

    // A window of no size (minimised) is refused: nothing changes.
    hal.begin_frame(0, 0);
    hal.begin_frame(0, 480);
    hal.begin_frame(640, -1);
    EXPECT_EQ(view.image.get(), image);
    EXPECT_EQ(hal.host().frame()->width(), 644);
    EXPECT_EQ(hal.host().samples(), 1u);

    // Another size starts afresh.
    hal.begin_frame(320, 240);
    EXPECT_EQ(view.image->w(), 320);
    EXPECT_EQ(hal.host().frame()->height(), 240);
    EXPECT_EQ(hal.host().samples(), 0u);
    EXPECT_EQ(resolution().res_block.get_int(RESOLUTION_WIDTH), 320);
}

// A perspective transform: the near plane at z = 1, w = z.
TEST_F(HalRtrtTest, LinesAreCutAtTheNearPlaneNotMirrored) {
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 1, 0};
    std::memcpy(hal.line_transform, perspective, sizeof perspective);
    struct {
        float from[3], to[3];
        int lines;
        float x0, x1;  // the line's ends as fractions of the image's width
    } cases[] = {
        {{1, 0, 2}, {1, 0, 4}, 1, 0.75f, 0.625f},   // in front: as before
        {{1, 0, 2}, {1, 0, -2}, 1, 0.75f, 1.0f},    // cut where z = 1 (x / w = 1), not mirrored to 0.25
        {{1, 0, -2}, {1, 0, 2}, 1, 1.0f, 0.75f},    // either end may be the one behind
        {{1, 0, 0.5f}, {-1, 0, -3}, 0, 0, 0},       // all of it before the near plane
        {{1, 0, -2}, {1, 0, -4}, 0, 0, 0},          // behind the camera
    };
    for (const auto& c : cases) {
        view.clear();
        const float vertices[6] = {c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]};
        hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, vertices, 2, 12);
        ASSERT_EQ(view.overlay_count, c.lines) << c.from[2] << " " << c.to[2];
        if (c.lines == 0) continue;
        EXPECT_NEAR(view.overlay[0].line[0], c.x0, 1e-6f) << c.from[2] << " " << c.to[2];
        EXPECT_NEAR(view.overlay[0].line[2], c.x1, 1e-6f) << c.from[2] << " " << c.to[2];
        EXPECT_FLOAT_EQ(view.overlay[0].line[1], 0.5f);
        EXPECT_FLOAT_EQ(view.overlay[0].line[3], 0.5f);
    }
}

TEST_F(HalRtrtTest, DrawsTriangleAndLineListsAsOverlayLines) {
    // w = 2 halves the positions; x is moved by 0.5 first.
    float* m = hal.line_transform;
    m[3] = 0.5f;
    m[15] = 2.0f;
    hal.line_color[0] = 1.0f;
    const float vertices[7 * 4] = {1, 0.5f, 0, -1, -1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, -1, 1, 0, 9, 9, 9};
    hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices, 7, 16);  // stride 16
    hal.draw_from_memory(OZMSDK_PRIM_LINE_STRIP, vertices, 7, 12);
    hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_STRIP, vertices, 7, 12);
    EXPECT_EQ(view.overlay_count, 0);

    hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices, 7, 12);  // two triangles, the 7th vertex left
    ASSERT_EQ(view.overlay_count, 6);
    // Vertex 0: x' = (1 + 0.5) / 2, y' = 0.5 / 2, to fractions of the image.
    EXPECT_FLOAT_EQ(view.overlay[0].line[0], (0.75f + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(view.overlay[0].line[1], (1.0f - 0.25f) * 0.5f);
    // Edges a-b, b-c, c-a.
    EXPECT_FLOAT_EQ(view.overlay[0].line[2], view.overlay[1].line[0]);
    EXPECT_FLOAT_EQ(view.overlay[1].line[2], view.overlay[2].line[0]);
    EXPECT_FLOAT_EQ(view.overlay[2].line[2], view.overlay[0].line[0]);
    EXPECT_EQ(view.overlay[0].color[2], 255);  // red

    view.clear();
    hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, vertices, 5, 12);  // two lines
    ASSERT_EQ(view.overlay_count, 2);
    // Vertices 2 (0, 1, 0) and 3 (1, 1, 0): x' = 0.25 and 0.75, y' = 0.5.
    EXPECT_FLOAT_EQ(view.overlay[1].line[0], (0.25f + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(view.overlay[1].line[1], 0.25f);
    EXPECT_FLOAT_EQ(view.overlay[1].line[2], (0.75f + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(view.overlay[1].line[3], 0.25f);
}

// The engine camera where the room's own camera stands.
void place_camera(ozm_camera_c& camera) {
    const float units = 8192.0f / 200.0f;
    camera.set_O(ozmsdk_vec3_c(-1.5f * units, -2.2f * units, 1.5f * units));
    const ozmsdk_vec3_c forward(0.6f, 0.8f, 0.0f), right(0.8f, -0.6f, 0.0f);
    camera.set_from_dir(forward, right);
}

void build_small_room(lvx_scene_c& scene, trace_c*) {
    build_room_scene(scene);
    scene.render_block.set_int(RENDER_CPU_THREADS, 1);  // the back end sets its own
}

TEST_F(HalRtrtTest, SyncStartsTheRenderOnceAndRestartsItWhenTheCameraMoves) {
    hal.begin_frame(64, 48);
    ozm_camera_c camera;
    place_camera(camera);
    int32_t conversions = 0;
    auto convert = [&](lvx_scene_c& scene, trace_c* log) {
        ++conversions;
        log->warning("converted");
        build_small_room(scene, log);
    };
    trace_lines_c engine_log;  // the conversion's messages reach the back end's log
    hal.log = &engine_log;
    ASSERT_TRUE(hal.sync_scene(convert, camera, sizeof camera));
    hal.log = nullptr;
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(engine_log.warning_count, 1);
    EXPECT_EQ(hal.last_camera(), &camera);
    ASSERT_TRUE(hal.job().rendering());
    lvx_scene_c& scene = hal.job().scene();
    EXPECT_EQ(scene.render_block.get_int(RENDER_CPU_THREADS), std::max(1, os_logical_processors()));

    // The render camera took the engine camera: 8192 units are 200 m.
    const pblock_c& pos = scene.current()->cameras[0]->blocks[CAMERA_BLOCK_POS];
    EXPECT_NEAR(pos.get_float(CAMERA_CAMX), -1.5f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_CAMY), -2.2f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_CAMZ), 1.5f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_WFWDX), 0.6f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_WFWDY), 0.8f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_WFWDZ), 0.0f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_STRFX), 0.8f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_STRFY), -0.6f, 1e-5f);
    EXPECT_NEAR(pos.get_float(CAMERA_STRFZ), 0.0f, 1e-5f);
    EXPECT_NEAR(scene.current()->cameras[0]->forward[1], 0.8, 1e-5);

    // The render shows in the image: the lit room is not black.
    ASSERT_TRUE(wait_for_samples(64 * 48));
    view.present();  // while the workers add, as every frame of the engine does
    hal.suspend();
    const uint64_t kept = hal.host().samples();
    view.present();
    int64_t light = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) light += view.image->pixel_at(x, y)[1];
    EXPECT_GT(light, 64 * 48 * 8);

    // Suspended, nothing renders (every worker has left); the same camera
    // changes nothing.
    EXPECT_TRUE(hal.job().workers_paused());
    EXPECT_EQ(hal.host().samples(), kept);
    EXPECT_FALSE(hal.sync_scene(convert, camera, sizeof camera));
    EXPECT_EQ(hal.host().samples(), kept);
    EXPECT_EQ(conversions, 1);

    // Any byte of the camera restarts the image, and the suspension holds.
    camera.pan += 0.25f;
    EXPECT_TRUE(hal.sync_scene(convert, camera, sizeof camera));
    EXPECT_EQ(hal.host().samples(), 0u);
    EXPECT_EQ(status().rfind("Passes: 0.0 at 0.0 Ksamples/s", 0), 0u);
    EXPECT_TRUE(hal.job().workers_paused());
    EXPECT_EQ(hal.host().samples(), 0u);
    EXPECT_EQ(conversions, 1);

    // Resuming continues the render from a restart.
    hal.resume();
    EXPECT_TRUE(wait_for_samples(1));

    // A new window size reaches the running render.
    hal.begin_frame(32, 32);
    EXPECT_EQ(hal.host().frame()->width(), 32);
    EXPECT_TRUE(wait_for_samples(1));

    hal.shutdown();
    EXPECT_FALSE(hal.job().rendering());
}

// Suspended before its first frame, the engine's render starts held.
TEST_F(HalRtrtTest, ARenderStartedWhileSuspendedStaysHeldUntilResumed) {
    hal.begin_frame(32, 32);
    ozm_camera_c camera;
    place_camera(camera);
    hal.suspend();
    ASSERT_TRUE(hal.sync_scene(build_small_room, camera, sizeof camera));
    ASSERT_TRUE(hal.job().rendering());
    EXPECT_TRUE(hal.job().workers_paused());
    // Frames go on held: the window's size and the same camera start no
    // worker.
    hal.begin_frame(32, 32);
    EXPECT_FALSE(hal.sync_scene(build_small_room, camera, sizeof camera));
    EXPECT_TRUE(hal.job().workers_paused());
    const uint64_t kept = hal.host().samples();

    hal.resume();
    EXPECT_FALSE(hal.job().workers_paused());
    EXPECT_TRUE(wait_for_samples(kept + 1));
    hal.shutdown();
    EXPECT_FALSE(hal.job().rendering());
}

// The scene changes while no render thread runs (a mesh's material pointer
// is what they all read), and the image starts again from it.
TEST_F(HalRtrtTest, SceneEditsRunWithTheRenderThreadsPausedAndRestartTheImage) {
    hal.begin_frame(32, 32);
    ozm_camera_c camera;
    place_camera(camera);
    ASSERT_TRUE(hal.sync_scene(build_small_room, camera, sizeof camera));
    bool still = false;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(wait_for_samples(4 * 32 * 32));  // four passes
        const int32_t restarts = hal.host().restarts();
        hal.edit_scene([&](lvx_scene_c& scene) {
            const uint64_t at_edit = hal.host().samples();
            still = hal.job().workers_paused();
            // The room (object 0) and the box swap their materials, neither
            // of which emits light.
            lvx_frame_c* frame = scene.current();
            lvx_mesh_c* box = frame->objects[1]->mesh(0);
            std::swap(box->material, frame->objects[0]->mesh(0)->material);
            still = still && hal.host().samples() == at_edit && hal.host().restarts() == restarts;
        });
        EXPECT_TRUE(still) << "no worker runs while the scene changes";
        // The image restarted once, at the edit's end.
        EXPECT_EQ(hal.host().restarts() - restarts, 1);
        EXPECT_FALSE(hal.job().workers_paused());
    }
    hal.shutdown();
}

}  // namespace
