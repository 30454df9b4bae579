/*
 * Checks the viewport view functions against values worked out by hand. It covers the fitted field
 * of view for render frames narrower and not narrower than the window, and both rounding focus
 * conversions. It also runs fetch and hold against a scene with one frame and an 800 x 600 render
 * resolution. Default views are checked for each way of having no active camera.
 */
#include "app/viewport/viewport_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

constexpr double degrees = 180.0 / 3.14159265358979323846;

// The full angle in degrees for a half-angle tangent x, built the same way as the code's hfov.
double atan_degrees(double x) { return 2 * std::atan(x) * degrees; }

void set_resolution(lvx_scene_c& scene, int32_t w, int32_t h) {
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    // A fatal assertion in a helper returns only from the helper; the failure is recorded and the
    // calling test carries on.
    ASSERT_NE(resolution, nullptr);
    resolution->res_block.set_int(RESOLUTION_WIDTH, w);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, h);
}

void set_lens(lvx_camera_c& camera, float focal_mm) {
    auto* lens = static_cast<lvx_lens_c*>(camera.blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS));
    ASSERT_NE(lens, nullptr);
    lens->block.set_float(LENS_DIAMETER, focal_mm);
}

// Writes three consecutive rows from first, such as an axis's X, Y and Z.
void set_rows(pblock_c& block, int32_t first, float a, float b, float c) {
    block.set_float(first, a);
    block.set_float(first + 1, b);
    block.set_float(first + 2, c);
}

void expect_vec(const ozmsdk_vec3_c& v, double x, double y, double z, double tolerance = 1e-4) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace

// A render frame at least as wide as the window shows the lens's own
// horizontal field of view 2 atan(18 / f); a narrower one keeps its vertical
// field of view 2 atan(18 RH / (RW f)) and widens the horizontal one to the
// window.
TEST(ViewportView, TheFieldOfViewFitsTheRenderFrameIntoTheWindow) {
    // render_narrower marks a render aspect narrower than the window's: 128 x 1024 in 300 x 900 is
    // narrower, since 128 × 900 < 300 × 1024. Equal aspects count as not narrower.
    const struct {
        int32_t w, h, rw, rh;
        float f;
        bool render_narrower;
    } cases[] = {
        {800, 600, 1920, 1080, 35, false},
        {800, 600, 1600, 1200, 50, false},  // the same aspect
        {1000, 500, 800, 600, 36, true},
        {300, 900, 128, 1024, 24, true},
        {1920, 1080, 640, 480, 85, true},
    };
    for (const auto& c : cases) {
        const viewport_fov_t fov = viewport_fit_fov(c.w, c.h, c.rw, c.rh, c.f);
        if (c.render_narrower) {
            // Half the 36 mm film over f, scaled by the frame's aspect: 18 × 600 / (800 × 36) =
            // 0.375 in the third case.
            const double vertical_half = 18.0 * c.rh / (c.rw * c.f);
            EXPECT_NEAR(fov.q, vertical_half, 1e-6) << c.w << "x" << c.h;
            EXPECT_NEAR(fov.hfov, atan_degrees(vertical_half * c.w / c.h), 1e-4) << c.w << "x" << c.h;
        } else {
            EXPECT_NEAR(fov.hfov, atan_degrees(18.0 / c.f), 1e-4) << c.w << "x" << c.h;
            // The window's height then shows more than the render frame.
            EXPECT_GE(fov.q * c.rw * c.f, 18.0 * c.rh - 1e-3) << c.w << "x" << c.h;
        }
    }
    // 800 x 600 in 1000 x 500 with a 36 mm lens: q = 0.375, 2 atan(0.75).
    EXPECT_NEAR(viewport_fit_fov(1000, 500, 800, 600, 36).hfov, 73.739795, 1e-4);
}

TEST(ViewportView, FocusDistancesConvertInWholeUnitsAndCentimetres) {
    const struct {
        float cm, units;
    } to_units[] = {{100, 40}, {0, 0}, {1, 0}, {250, 102}, {1000, 409}};
    for (const auto& c : to_units) EXPECT_EQ(viewport_target_from_cm(c.cm), c.units) << c.cm;
    const struct {
        float units, cm;
    } to_cm[] = {{0.1f, 1}, {0, 1}, {40.96f, 100}, {41, 100}, {409.6f, 1000}, {1, 2}};
    for (const auto& c : to_cm) EXPECT_EQ(viewport_target_to_cm(c.units), c.cm) << c.units;
}

class ViewportScene : public ::testing::Test {
protected:
    // Each test starts with one frame and an 800 x 600 render resolution, but with no camera.
    void SetUp() override {
        frame = scene.add_frame();
        set_resolution(scene, 800, 600);
    }
    lvx_camera_c* add_camera(float x, float y, float z, float fx, float fy, float fz, float target_cm, float f) {
        lvx_camera_c* camera = frame->add_camera("photographic");
        set_rows(camera->blocks[CAMERA_BLOCK_POS], CAMERA_CAMX, x, y, z);
        set_rows(camera->blocks[CAMERA_BLOCK_POS], CAMERA_WFWDX, fx, fy, fz);
        camera->blocks[CAMERA_BLOCK_OPTICS].set_float(CAMERA_TARGET_DIST, target_cm);
        set_lens(*camera, f);
        return camera;
    }
    lvx_scene_c scene;
    lvx_frame_c* frame = nullptr;
};

TEST_F(ViewportScene, FetchTakesTheActiveCameraInEngineUnits) {
    // A different camera at index 0 shows that Fetch reads the camera at current_camera, not the
    // first one.
    add_camera(9, 9, 9, 1, 0, 0, 100, 35);
    add_camera(1, 2, -0.5f, 0, 2, 0, 250, 50);  // a direction row of length 2
    scene.current_camera = 1;
    const viewport_view_t view = viewport_fetch_view(&scene, 1000, 500);
    EXPECT_EQ(view.window_w, 1000);
    EXPECT_EQ(view.window_h, 500);
    EXPECT_EQ(view.render_w, 800);
    EXPECT_EQ(view.render_h, 600);
    expect_vec(view.position, 40.96, 81.92, -20.48);
    expect_vec(view.direction, 0, 1, 0);
    EXPECT_EQ(view.target, 102.0f);  // 250 x 0.4096 = 102.4
    // 1000 x 500 is wider than 800 x 600, so q = 18 × 600 / (800 × 50) = 0.27, and the horizontal
    // tangent is twice that, 0.54.
    EXPECT_NEAR(view.hfov, atan_degrees(18.0 * 600 / (800 * 50.0) * 1000 / 500), 1e-4);
}

// Without a camera to fetch, the viewport looks at the origin from above
// the floor with a 35 mm lens focused at 1 m.
TEST_F(ViewportScene, WithoutAnActiveCameraFetchGivesTheDefaultView) {
    // The default (-1.25, -1.25, 0.75) m times 40.96; the direction is its negation over its
    // length.
    const double p = -51.2, h = 30.72, length = std::sqrt(2 * p * p + h * h);
    const auto expect_default = [&](const viewport_view_t& view, const char* what) {
        SCOPED_TRACE(what);
        expect_vec(view.position, p, p, h);
        expect_vec(view.direction, -p / length, -p / length, -h / length);
        // 100 cm is 40.96 units, floored to 40.
        EXPECT_EQ(view.target, 40.0f);
        EXPECT_NEAR(view.hfov, atan_degrees(18.0 / 35), 1e-4);  // an 800 x 600 window
    };
    expect_default(viewport_fetch_view(&scene, 800, 600), "a frame without cameras");
    add_camera(1, 2, 3, 1, 0, 0, 100, 50);
    scene.current_camera = 1;
    expect_default(viewport_fetch_view(&scene, 800, 600), "an active index past the cameras");
    scene.current_camera = 0;
    // The fixture has a single frame, so index 3 leaves no current frame.
    scene.current_frame = 3;
    expect_default(viewport_fetch_view(&scene, 800, 600), "no current frame");

    // No scene at all: the render frame is the window.
    const viewport_view_t none = viewport_fetch_view(nullptr, 1000, 500);
    expect_default(none, "no scene");
    EXPECT_EQ(none.render_w, 1000);
    EXPECT_EQ(none.render_h, 500);
}

TEST_F(ViewportScene, AWindowOfNoSizeCountsAsOnePixel) {
    // The render frame stays 800 x 600, not narrower than a 1 x 1 window, so q = 18 / 35 and hfov
    // = 2 atan(18 / 35).
    add_camera(0, 0, 0, 1, 0, 0, 100, 35);
    const viewport_view_t view = viewport_fetch_view(&scene, 0, 0);
    EXPECT_EQ(view.window_w, 1);
    EXPECT_EQ(view.window_h, 1);
    EXPECT_TRUE(std::isfinite(view.hfov));
    EXPECT_GT(view.hfov, 0);
}

TEST_F(ViewportScene, HoldWritesTheViewportCameraIntoTheActiveCamerasRows) {
    // Both cameras start with the same rows, so the checks on camera 0 show that only the active
    // camera was written.
    add_camera(9, 9, 9, 1, 0, 0, 500, 35);
    lvx_camera_c* active = add_camera(9, 9, 9, 1, 0, 0, 500, 35);
    scene.current_camera = 1;
    // (40.96, -81.92, 4.096) units are (1, -2, 0.1) m.
    ASSERT_TRUE(viewport_hold_view(&scene, ozmsdk_vec3_c(40.96f, -81.92f, 4.096f), ozmsdk_vec3_c(0, 0.6f, 0.8f),
                                   ozmsdk_vec3_c(1, 0, 0), 0.1f));
    const pblock_c& pos = active->blocks[CAMERA_BLOCK_POS];
    const pblock_c& optics = active->blocks[CAMERA_BLOCK_OPTICS];
    EXPECT_EQ(optics.get_float(CAMERA_TARGET_DIST), 1.0f);  // 0.1 units is 0.24 cm: the minimum
    const float expected[9] = {1, -2, 0.1f, 0, 0.6f, 0.8f, 1, 0, 0};
    // Reading nine rows from CAMERA_CAMX relies on the position, forward and right rows following
    // one another.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pos.get_float(CAMERA_CAMX + i), expected[i], 1e-6) << i;
    // The focal length stays; the other camera is untouched.
    EXPECT_EQ(static_cast<lvx_lens_c*>(optics.custom_data(CAMERA_LENS))->diameter(), 35.0f);
    EXPECT_EQ(frame->cameras[0]->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX), 9.0f);
    EXPECT_EQ(frame->cameras[0]->blocks[CAMERA_BLOCK_OPTICS].get_float(CAMERA_TARGET_DIST), 500.0f);

    // 409.6 units come back as exactly 1000 cm, not rounded down to 999.
    ASSERT_TRUE(viewport_hold_view(&scene, ozmsdk_vec3_c(0, 0, 0), ozmsdk_vec3_c(1, 0, 0), ozmsdk_vec3_c(0, -1, 0),
                                   409.6f));
    EXPECT_EQ(optics.get_float(CAMERA_TARGET_DIST), 1000.0f);
}

TEST_F(ViewportScene, HoldWithoutAnActiveCameraWritesNothing) {
    // The fixture's scene has a frame but no camera; the second call has no scene.
    EXPECT_FALSE(viewport_hold_view(&scene, ozmsdk_vec3_c(1, 2, 3), ozmsdk_vec3_c(1, 0, 0), ozmsdk_vec3_c(0, -1, 0), 5));
    EXPECT_FALSE(viewport_hold_view(nullptr, ozmsdk_vec3_c(1, 2, 3), ozmsdk_vec3_c(1, 0, 0), ozmsdk_vec3_c(0, -1, 0), 5));
}
