// The sky box's cube made off the frame loop: frames never wait for it,
// the cube of a file is made once while the file stays the same, and a
// sky box that goes while its cube is being made stops the making.
#include "rt/world/skybox_cube_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

class SkyboxCubeJob : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        img_c picture(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
        float* p = reinterpret_cast<float*>(picture.buf());
        for (int32_t i = 0; i < 16 * 8 * 3; ++i) p[i] = float(i % 7) / 7;
        ASSERT_TRUE(picture.save(at("sky.hdr").c_str(), 0));
        generate(at("sky.environment"));
    }
    // An environment file of first size 4 from the picture: quick to read.
    void generate(const std::string& file) {
        captured_file_output([&](std::FILE* out) {
            ASSERT_TRUE(ozm_scene_c::generate_env(4, at("sky.hdr").c_str(), file.c_str(), 0, out));
        });
    }
    // The real making, counted, optionally held until `open` is set or it
    // is told to stop.
    skybox_cube_maker_t counted(bool held) {
        return [this, held](lvx_map_c& map, img_c& cube, std::string& why, const std::atomic<bool>* stop) {
            ++makings;
            while (held && !open.load()) {
                if (stop->load()) {
                    ++stopped;
                    why = "stopped";
                    return false;
                }
                sleep_ms(1);
            }
            return skybox_cube_make(map, cube, why, stop);
        };
    }
    std::string texture_call(const char* size) const {
        return " " + std::string(size) + " format " + std::to_string(OZMSDK_IMG_FORMAT_RGBA32F);
    }

    texture_keeping_hal_c hal;
    trace_lines_c log;
    std::atomic<int32_t> makings{0}, stopped{0};
    std::atomic<bool> open{false};
};

// A making that is held does not hold the frames: each build and frame
// start returns, the dome drawn with the one-texel colour cube; once it
// finishes, the next frame start puts the cube in its place.
TEST_F(SkyboxCubeJob, FramesDrawTheColourUntilTheCubeIsMade) {
    ozm_skybox_c skybox;
    skybox.cube_maker = counted(true);
    point_at(skybox.env, at("sky.environment"));
    skybox.built = skybox.build_textures(hal, &log);
    ASSERT_TRUE(skybox.built);
    const int32_t colour = skybox.env_texture;
    ASSERT_EQ(hal.calls.at(size_t(colour)), "create_texture 0" + texture_call("1x1") + " mips 1 flags 0");
    const ozm_sky_resources_t resources{7, 8, 1, 2, 3, 4};
    const float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int frame = 0; frame < 20; ++frame) {
        skybox.take_finished_cube(hal, &log);
        EXPECT_TRUE(skybox.making_cube());
        EXPECT_EQ(skybox.env_texture, colour);
        sleep_ms(1);
    }
    hal.calls.clear();
    skybox.render_sky(hal, resources, mvp);
    EXPECT_NE(std::find(hal.calls.begin(), hal.calls.end(),
                        "texture cube " + std::to_string(colour) + " " + std::to_string(hal.defaults.smp_linear_c)),
              hal.calls.end());

    open = true;
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    EXPECT_EQ(makings, 1);
    EXPECT_TRUE(log.lines.empty()) << log.text();
    EXPECT_EQ(hal.calls.at(hal.calls.size() - 2), "create_texture 1" + texture_call("4x4") + " mips 3 flags 0");
    EXPECT_EQ(hal.calls.back(), "del_texture 0");
    EXPECT_EQ(skybox.env_texture, 1);
}

// Kept per file and its time: rebuilds and other sky boxes take the kept
// cube; a file written anew is made again.
TEST_F(SkyboxCubeJob, TheCubeOfAFileIsMadeOnceUntilTheFileChanges) {
    const std::string file = at("sky.environment");
    auto first = std::make_unique<ozm_skybox_c>();
    first->cube_maker = counted(false);
    point_at(first->env, file);
    first->built = first->build_textures(hal, &log);
    ASSERT_TRUE(wait_for_cube(*first, hal, &log));
    EXPECT_EQ(makings, 1);
    const size_t cube_texels = hal.texels.at(size_t(first->env_texture)).size();
    EXPECT_EQ(cube_texels, size_t(4 * 6 * (16 + 4 + 1)));

    // A "Use" row turned on: a rebuild, with the cube at once.
    first->bkg.set_int(SKYBOX_USE, 0);
    first->env.set_int(SKYBOX_USE, 1);
    first->env.notify_changed(SKYBOX_USE);
    first->release_textures(hal);
    ASSERT_TRUE(first->build_textures(hal, &log));
    EXPECT_FALSE(first->making_cube());
    EXPECT_EQ(hal.texels.at(size_t(first->env_texture)).size(), cube_texels);
    // A scene made again: its new sky box likewise.
    ozm_skybox_c second;
    second.cube_maker = counted(false);
    point_at(second.env, file);
    ASSERT_TRUE(second.build_textures(hal, &log));
    EXPECT_FALSE(second.making_cube());
    EXPECT_EQ(makings, 1);

    // The file written anew, a minute later: made again.
    generate(file);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::minutes(1));
    first->release_textures(hal);
    ASSERT_TRUE(first->build_textures(hal, &log));
    EXPECT_TRUE(first->making_cube() || makings == 2);
    ASSERT_TRUE(wait_for_cube(*first, hal, &log));
    EXPECT_EQ(makings, 2);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A sky box deleted, or pointed elsewhere, while its cube is being made
// stops that making and waits for its thread: nothing runs on after it.
TEST_F(SkyboxCubeJob, AMakingNoLongerWantedIsStopped) {
    auto skybox = std::make_unique<ozm_skybox_c>();
    skybox->cube_maker = counted(true);
    point_at(skybox->env, at("sky.environment"));
    ASSERT_TRUE(skybox->build_textures(hal, &log));
    ASSERT_TRUE(skybox->making_cube());
    // Pointed at another file: the held making is dropped for a new one.
    generate(at("other.environment"));
    point_at(skybox->env, at("other.environment"));
    skybox->release_textures(hal);
    ASSERT_TRUE(skybox->build_textures(hal, &log));
    EXPECT_TRUE(skybox->making_cube());
    EXPECT_EQ(stopped, 1);
    skybox.reset();
    EXPECT_EQ(stopped, 2);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

}  // namespace
