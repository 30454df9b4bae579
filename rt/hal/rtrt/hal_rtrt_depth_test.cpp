// Helper lines over the ray-traced frame hide behind the surfaces the
// render met nearer, as a depth-tested draw would: checked on the pixels of
// a room rendered by the back end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/image/img.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/math/mat4.h"
#include "rt/scene/camera.h"
#include "testing/poll_until.h"

namespace {

constexpr float metre = 8192.0f / 200.0f;  // world units
constexpr int32_t depth_width = 64, depth_height = 48;

// The engine's projection for the camera: w is the depth along the view.
ozmsdk_mat4_c view_projection(const ozm_camera_c& camera) {
    const float t = std::tan(camera.hfov * 0.5f * 3.14159265358979f / 180.0f);
    const float n = camera.znear, f = camera.zfar;
    const ozmsdk_mat4_c projection(1 / t, 0, 0, 0, 0, float(depth_width) / (float(depth_height) * t), 0, 0, 0, 0,
                                   f / (f - n), -f * n / (f - n), 0, 0, 1, 0);
    return projection * camera.lcs;
}

// Pixels of the image in the pure red of the lines (blue, green, red bytes).
int32_t red_pixels(const img_c& image) {
    int32_t count = 0;
    for (int32_t y = 0; y < image.h(); ++y) {
        for (int32_t x = 0; x < image.w(); ++x) {
            const uint8_t* p = image.pixel_at(x, y);
            count += p[0] == 0 && p[1] == 0 && p[2] == 255;
        }
    }
    return count;
}

// The closed room of the sample scenes from 1.5 m up, looking down at its
// floor, which the centre ray meets 2.9 m away, clear of the box.
TEST(HalRtrtDepth, LinesBehindTheRenderedSurfacesAreHidden) {
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(depth_width, depth_height);
    ozm_camera_c camera;
    camera.set_O(ozmsdk_vec3_c(-1.5f, -2.2f, 1.5f) * metre);
    camera.set_from_dir(ozmsdk_vec3_c(0.6f, 0.8f, -0.6f).unit(), ozmsdk_vec3_c(0.8f, -0.6f, 0.0f));
    hal.create_default_states();
    // The render's lens sees what the engine's projection does: 2 atan(18 mm / f) wide.
    const auto convert = [&](lvx_scene_c& scene, trace_c*) {
        build_room_scene(scene);
        lvx_camera_c& render_camera = *scene.current()->cameras[0];
        auto* lens = static_cast<lvx_lens_c*>(render_camera.blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS));
        lens->block.set_float(LENS_DIAMETER, 18.0f / std::tan(camera.hfov * 0.5f * 3.14159265358979f / 180.0f));
        render_camera.update();
    };
    ASSERT_TRUE(hal.sync_scene(convert, camera, int32_t(sizeof camera)));
    // Several samples at every pixel, then a still image.
    ASSERT_TRUE(poll_until([&] { return hal.host().samples() >= 8u * depth_width * depth_height; }));
    hal.suspend();
    const ozmsdk_mat4_c mvp = view_projection(camera);
    std::memcpy(hal.line_transform, mvp.buf(), sizeof hal.line_transform);
    hal.line_color[0] = 1.0f;

    const ozmsdk_vec3_c eye = camera.O, forward = camera.Z, right = camera.X;
    const ozmsdk_vec3_c floor_point = eye + forward * (1.5f * metre / -forward.z);
    const struct {
        const char* what;
        ozmsdk_vec3_c centre;
        float half_length;  // along the right axis, world units
        bool depth_state;   // without the test: drawn over everything
        bool applied;       // that state applied before, none pending at the draw
        bool shown;
    } cases[] = {
        {"in front of the floor", eye + forward * (0.5f * metre), 0.1f * metre, false, false, true},
        {"lying on the floor", floor_point, 0.6f * metre, false, false, true},
        {"under the floor", eye + forward * (10.0f * metre), 2.0f * metre, false, false, false},
        {"under the floor, no depth test", eye + forward * (10.0f * metre), 2.0f * metre, true, false, true},
        {"under the floor, no depth test applied", eye + forward * (10.0f * metre), 2.0f * metre, true, true, true},
    };
    for (const auto& c : cases) {
        const ozmsdk_vec3_c a = c.centre - right * c.half_length, b = c.centre + right * c.half_length;
        const float vertices[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        hal.reset(HAL_RESET_ALL);
        if (c.depth_state) hal.pending_depth_state = hal.defaults.dep_no_test;
        if (c.applied) {
            hal.apply();
            hal.pending_depth_state = -2;
        }
        view.clear();
        hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, vertices, 2, 12);
        ASSERT_EQ(view.overlay_count, 1) << c.what;
        view.present();
        // The line's length in pixels, across the image's middle.
        const float pixels = std::fabs(view.overlay[0].line[2] - view.overlay[0].line[0]) * float(depth_width);
        ASSERT_GT(pixels, 10.0f) << c.what;
        if (c.shown) {
            EXPECT_GE(float(red_pixels(*view.image)), 0.9f * pixels) << c.what;
        } else {
            EXPECT_EQ(red_pixels(*view.image), 0) << c.what;
        }
    }
    hal.shutdown();
}

}  // namespace
