// The sky box's environment pass on a Direct3D 10 device: the dome around
// the eye, textured with a cube of one colour, covers the whole view at
// that colour times the environment's power; so does the cube of an
// environment file the "env" map names.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/engine/ozm_engine.h"
#include "rt/engine/sky_texts.h"
#include "rt/hal/hal_dx10_testing.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/temp_folder.h"

namespace {

class SkyDrawDx10 : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        start_without_sky_cubes();
        if (!test.create(64, 64)) GTEST_SKIP() << "no Direct3D 10 device";
        engine.hal = test.window.hal;
        ASSERT_TRUE(create_env_resources(*engine.hal, sky_env_texts, sky_bkg_texts, engine.sky));
    }
    void TearDown() override {
        if (engine.hal) test.window.shutdown();
    }
    // The sky box's environment pass from the eye over white, read back.
    std::vector<rgba8_t> dome_pixels(ozm_skybox_c& skybox, const ozmsdk_vec3_c& eye) {
        ozm_camera_c camera;
        camera.set_O(eye);
        engine.set_camera(camera, 64, 64);
        test.window.begin_frame();
        engine.hal->change_to_main_target();
        const float white[4] = {1, 1, 1, 1};
        engine.hal->clear(true, true, white, 1);
        skybox.render(&engine, 0);
        return hal_dx10_read_back(test.window);
    }

    dx10_test_window_t test;
    ozm_engine_c engine;
};

TEST_F(SkyDrawDx10, TheDomeFillsTheViewWithTheCubesColourTimesThePower) {
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1};
    img_c cube(8, 8, OZMSDK_IMG_FORMAT_RGBA32F, 0, 1, nullptr);
    float* texel = reinterpret_cast<float*>(cube.buf());
    for (int i = 0; i < 6 * 8 * 8; ++i)
        for (int k = 0; k < 4; ++k) *texel++ = colour[k];
    ozm_skybox_c skybox;
    skybox.env_texture = engine.hal->create_texture(&cube, 0);
    ASSERT_GE(skybox.env_texture, 0);
    skybox.env.set_int(skybox_env_power_value, 50);

    // An eye far from the origin: the dome follows it. The view is not
    // symmetric, so a matrix read transposed would show.
    const std::vector<rgba8_t> pixels = dome_pixels(skybox, {5000, -300, 20});
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int y : {0, 20, 32, 63}) {
        for (int x : {0, 31, 50, 63}) {
            const rgba8_t p = pixels[size_t(y) * 64 + size_t(x)];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[size_t(k)], colour[k] * 0.5f * 255, 1.0) << x << "," << y << " channel " << k;
        }
    }
}

// A file generated from a picture of one colour and named in the "env"
// map: once its cube is made off the frame, the dome shows the file's
// colour times the power everywhere.
TEST_F(SkyDrawDx10, TheDomeShowsAGeneratedEnvironmentFile) {
    img_c picture(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    float* p = reinterpret_cast<float*>(picture.buf());
    for (int32_t i = 0; i < 16 * 8; ++i, p += 3) p[0] = 0.3f, p[1] = 0.5f, p[2] = 0.7f;
    ASSERT_TRUE(picture.save(at("sky.hdr").c_str(), 0));
    const std::string file = at("sky.environment");
    captured_file_output([&](std::FILE* out) {
        ASSERT_TRUE(ozm_scene_c::generate_env(8, at("sky.hdr").c_str(), file.c_str(), 0, out));
    });
    // The first texel of the file, after its header and size.
    float texel[3];
    std::memcpy(texel, read_file_bytes(file).data() + 31, sizeof texel);
    for (int k = 0; k < 3; ++k) ASSERT_LT(texel[k] * 0.01f, 1.0f) << "channel " << k << " would saturate";

    ozm_skybox_c skybox;
    point_at(skybox.env, file);
    skybox.env.set_int(skybox_env_power_value, 1);
    skybox.built = skybox.build_textures(*engine.hal, nullptr);
    ASSERT_TRUE(skybox.built);
    ASSERT_TRUE(wait_for_cube(skybox, *engine.hal, nullptr));

    const std::vector<rgba8_t> pixels = dome_pixels(skybox, {0, 0, 20});
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int y : {0, 32, 63}) {
        for (int x : {0, 32, 63}) {
            const rgba8_t px = pixels[size_t(y) * 64 + size_t(x)];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(px[size_t(k)], texel[k] * 0.01f * 255, 1.5) << x << "," << y << " channel " << k;
        }
    }
}

}  // namespace

#endif
