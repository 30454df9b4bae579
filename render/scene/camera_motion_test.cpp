/*
 * Tests shutter_basis with a two-frame scene whose cameras stand 1 m apart along x, so a sample's
 * x in metres is its share t of the way to the next camera. One test checks that the shutter time
 * scales t over the frame interval; the other checks that each way of having no blur target leaves
 * the camera where it is.
 */
#include "render/scene/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/engine/thread.h"
#include "render/material/scene_units.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

namespace {


class motion_blur_test : public ::testing::Test {
protected:
    // Two frames; frame 1's camera stands 1 m further along x and looks
    // along x instead of y.
    void SetUp() override {
        for (int f = 0; f < 2; ++f) {
            lvx_frame_c* frame = scene.add_frame();
            cameras[f] = static_cast<lvx_camera_photographic_c*>(frame->add_camera("photographic"));
            ASSERT_NE(cameras[f], nullptr);
            pblock_c& pos = cameras[f]->blocks[CAMERA_BLOCK_POS];
            pos.set_float(CAMERA_CAMX, float(f));
            pos.set_float(f ? CAMERA_WFWDX : CAMERA_WFWDY, 1.0f);
        }
    }
    // Both cameras are updated before any sample, since shutter_basis reads the next camera's
    // basis when it is called.
    void update(float shutter) {
        cameras[0]->blocks[CAMERA_BLOCK_EXPOSURE].set_float(CAMERA_SHUTTER_SPEED, shutter);
        cameras[1]->update();
        cameras[0]->update();
    }
    // The share of the way to the next camera of one sample's placement.
    double travel() {
        worker.sampler.next_sample();
        double p[3], f[3], r[3], u[3];
        cameras[0]->shutter_basis(worker, p, f, r, u);
        for (const double* axis : {f, r, u}) EXPECT_NEAR(std::hypot(axis[0], axis[1], axis[2]), 1.0, 1e-12);
        // Camera 0 stands at x 0 and camera 1 at 1 m, so x in metres equals t.
        return p[0] / units_per_metre;
    }

    lvx_scene_c scene;
    lvx_camera_photographic_c* cameras[2] = {};
    sample_block_counter_c sample_blocks;
    lvx_thread_c worker{&sample_blocks, 3, &scene};
};

TEST_F(motion_blur_test, shutter_covers_its_share_of_the_frame_interval) {
    update(125);  // 1/125 s of a 1/25 s frame: the first fifth
    double largest = 0;
    for (int i = 0; i < 2000; ++i) {
        const double t = travel();
        ASSERT_GE(t, 0.0);
        ASSERT_LE(t, 0.2 + 1e-6);
        largest = std::max(largest, t);
    }
    // One of 2000 samples nearly reaching 0.2 shows that the whole span is covered, not only its
    // start.
    EXPECT_GT(largest, 0.19);

    update(10);  // 1/10 s: the next camera from u = 0.4 on
    int arrived = 0;
    for (int i = 0; i < 4000; ++i) arrived += travel() > 1.0 - 1e-6;
    // t = 2.5u reaches 1 for u from 0.4 to 1, so about 60% of the samples sit on the next camera.
    EXPECT_NEAR(arrived / 4000.0, 0.6, 0.03);
}

TEST_F(motion_blur_test, no_blur_keeps_the_camera_where_it_is) {
    struct case_t {
        const char* what;
        void (*setup)(lvx_scene_c&, lvx_camera_photographic_c&);
    };
    // Frame 1 is the last of two and holds only camera index 0, so the middle cases leave no next
    // camera.
    const case_t cases[] = {
        {"blur off", [](lvx_scene_c&, lvx_camera_photographic_c& c) {
             c.blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_MOTION_BLUR, 0);
         }},
        {"last frame", [](lvx_scene_c& s, lvx_camera_photographic_c&) { s.current_frame = 1; }},
        {"no such camera next", [](lvx_scene_c& s, lvx_camera_photographic_c&) { s.current_camera = 1; }},
        {"no scene", [](lvx_scene_c&, lvx_camera_photographic_c& c) { c.scene = nullptr; }},
    };
    for (const case_t& c : cases) {
        lvx_camera_photographic_c& camera = *cameras[0];
        c.setup(scene, camera);
        camera.update();
        for (int i = 0; i < 50; ++i) EXPECT_EQ(travel(), 0.0) << c.what;
        // Restores blur, frame, camera index and scene, so each case loses its target only through
        // its own setup.
        camera.blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_MOTION_BLUR, 1);
        scene.current_frame = 0;
        scene.current_camera = 0;
        camera.scene = &scene;
    }
}

}  // namespace
