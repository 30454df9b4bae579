// Sky boxes of one file and settings share one cube: asking at once from
// two engine threads they share one making, the cube goes with the last of
// them, it is found by the file's path and stamp together, and a package
// loaded again keeps it. The cache is held below the cubes' size
// throughout, as it is below an environment file's of 1024 texels, so only
// the sky boxes hold them.
#include "rt/world/skybox_cube_share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/material/map.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/file_times.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Makings counted and held until let go; each makes a 2 x 2 cube whose
// texels are all 7. Shared with the makings' threads.
struct counted_makings_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> started;  // the paths, in order
    bool let_go = false;

    static skybox_cube_maker_t maker(const std::shared_ptr<counted_makings_t>& held) {
        return [held](lvx_map_c& map, img_c& cube, std::string&, const std::atomic<bool>*) {
            std::unique_lock<std::mutex> guard(held->lock);
            held->started.push_back(skybox_cube_key(map).path);
            held->changed.notify_all();
            held->changed.wait(guard, [&] { return held->let_go; });
            if (!cube.create(2, 2, OZMSDK_IMG_FORMAT_RGBA32F, 0, 32)) return SKYBOX_CUBE_SHORT_OF_MEMORY;
            float* texels = reinterpret_cast<float*>(cube.buf());
            std::fill(texels, texels + cube.byte_size(0, cube.mip_count) / 4, 7.0f);
            return SKYBOX_CUBE_MADE;
        };
    }
    void release() {
        const std::lock_guard<std::mutex> guard(lock);
        let_go = true;
        changed.notify_all();
    }
    std::vector<std::string> starts() {
        const std::lock_guard<std::mutex> guard(lock);
        return started;
    }
};

class SkyboxCubeShare : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        start_without_sky_cubes();
        bound = skybox_cube_cache().set_capacity(skybox_cube_bytes(1));
    }
    void TearDown() override {
        skybox_cube_cache().set_capacity(bound);
        temp_folder_test::TearDown();
    }
    // A sky box of the test's makings, its "env" map naming path, built.
    std::unique_ptr<ozm_skybox_c> built(const std::string& path, hal_c& on) {
        auto skybox = std::make_unique<ozm_skybox_c>();
        skybox->cube_maker = counted_makings_t::maker(held);
        point_at(skybox->env, path);
        skybox->built = skybox->build_textures(on, &log);
        EXPECT_TRUE(skybox->built);
        return skybox;
    }
    skybox_cube_key_t key_of(const ozm_skybox_c& skybox) const {
        return skybox_cube_key(*static_cast<const lvx_map_c*>(skybox.env.custom_data(SKYBOX_MAP)));
    }
    // The cube shown: every texel 7.
    static bool shows_the_cube(const ozm_skybox_c& skybox, const texture_keeping_hal_c& on) {
        return skybox.env_texture >= 0 &&
               on.texels.at(size_t(skybox.env_texture)) == std::vector<float>(4 * (24 + 6), 7.0f);
    }

    std::shared_ptr<counted_makings_t> held = std::make_shared<counted_makings_t>();
    trace_lines_c log;
    size_t bound = 0;
};

// Two engine threads build sky boxes of the same file at once: one making,
// whose cube both show; the cube stays while either holds it and goes
// with the last, after which the file is made again.
TEST_F(SkyboxCubeShare, SkyBoxesAskingAtOnceShareOneMakingAndTheCubeGoesWithTheLast) {
    const std::string path = write("sky.environment", "any bytes: the test's makings read nothing");
    texture_keeping_hal_c hals[2];
    std::unique_ptr<ozm_skybox_c> boxes[2];
    trace_lines_c logs[2];
    std::atomic<int32_t> ready{0};
    std::vector<std::thread> engines;
    for (int i = 0; i < 2; ++i) {
        engines.emplace_back([&, i] {
            // Both build as nearly at once as the threads can.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            auto skybox = std::make_unique<ozm_skybox_c>();
            skybox->cube_maker = counted_makings_t::maker(held);
            point_at(skybox->env, path);
            skybox->built = skybox->build_textures(hals[i], &logs[i]);
            boxes[i] = std::move(skybox);
        });
    }
    for (std::thread& engine : engines) engine.join();
    ASSERT_TRUE(boxes[0]->built && boxes[1]->built);
    EXPECT_TRUE(boxes[0]->making_cube() && boxes[1]->making_cube()) << "each waits for the cube";
    held->release();
    engines.clear();
    for (int i = 0; i < 2; ++i)
        engines.emplace_back([&, i] { EXPECT_TRUE(wait_for_cube(*boxes[i], hals[i], &logs[i])); });
    for (std::thread& engine : engines) engine.join();
    EXPECT_EQ(held->starts(), std::vector<std::string>{path}) << "one making for both";
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(shows_the_cube(*boxes[i], hals[i])) << i;
        EXPECT_TRUE(logs[i].lines.empty()) << logs[i].text();
    }

    const skybox_cube_key_t key = key_of(*boxes[0]);
    const std::weak_ptr<const img_c> cube = skybox_cube_shares().find(key);
    ASSERT_FALSE(cube.expired());
    boxes[0].reset();
    EXPECT_FALSE(cube.expired()) << "the other sky box holds it";
    boxes[1].reset();
    EXPECT_TRUE(cube.expired()) << "gone with the last sky box";
    EXPECT_EQ(skybox_cube_shares().find(key), nullptr);

    texture_keeping_hal_c hal;
    const std::unique_ptr<ozm_skybox_c> again = built(path, hal);
    ASSERT_TRUE(wait_for_cube(*again, hal, &log));
    EXPECT_EQ(held->starts().size(), 2u) << "made again once nobody held it";
    EXPECT_TRUE(shows_the_cube(*again, hal));
}

// A cube is found by the path and the file's stamp together: a file's
// identity alone does not name it, as a deleted file's volume and index go
// to the next file made (POSIX, FAT, Wine on tmpfs). A key of another path
// with the very stamp finds nothing; another file of the same bytes and
// time, and another path to the same file, have cubes of their own.
TEST_F(SkyboxCubeShare, ACubeIsFoundByItsPathAndFileTogether) {
    skybox_cube_key_t old_picture{"C:\\sky\\old.hdr", {130000000000000000, 4096, 0, 42}, "settings"};
    const auto cube = std::make_shared<img_c>();
    ASSERT_TRUE(cube->create(2, 2, OZMSDK_IMG_FORMAT_RGBA32F, 0, 32));
    skybox_cube_shares().made(old_picture, cube);
    EXPECT_EQ(skybox_cube_shares().find(old_picture), cube);
    skybox_cube_key_t new_picture = old_picture;
    new_picture.path = "C:\\sky\\new.hdr";
    EXPECT_EQ(skybox_cube_shares().find(new_picture), nullptr);

    const std::string path = write("sky/sky.environment", "the same bytes");
    const std::string other = write("sky/other.environment", "the same bytes");
    ASSERT_TRUE(set_file_write_time(path, 130000000000000000));
    ASSERT_TRUE(set_file_write_time(other, 130000000000000000));
    held->release();
    texture_keeping_hal_c hal;
    const std::unique_ptr<ozm_skybox_c> first = built(path, hal);
    ASSERT_TRUE(wait_for_cube(*first, hal, &log));
    const std::unique_ptr<ozm_skybox_c> again = built(path, hal);
    EXPECT_FALSE(again->making_cube());
    EXPECT_TRUE(shows_the_cube(*again, hal));

    const std::string same_file = at("sky/../sky/sky.environment");
    const std::unique_ptr<ozm_skybox_c> second = built(same_file, hal);
    ASSERT_TRUE(wait_for_cube(*second, hal, &log));
    const std::unique_ptr<ozm_skybox_c> third = built(other, hal);
    ASSERT_TRUE(wait_for_cube(*third, hal, &log));
    EXPECT_EQ(held->starts(), (std::vector<std::string>{path, same_file, other}));
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A package loaded over the scene again, with the same environment file:
// its sky box shows the cube at its first build without making it anew,
// though the sky box that held it has gone with the old scene. Loaded
// while the cube is still being made, it shares that making.
TEST_F(SkyboxCubeShare, APackageLoadedAgainKeepsItsCube) {
    const std::string path = write("sky.environment", "any bytes");
    for (const bool made_before : {true, false}) {
        start_without_sky_cubes();
        held = std::make_shared<counted_makings_t>();
        ozm_scene_c scene;
        texture_keeping_hal_c hal;
        scene.skybox->cube_maker = counted_makings_t::maker(held);
        point_at(scene.skybox->env, path);
        scene.skybox->built = scene.skybox->build_textures(hal, &log);
        ASSERT_TRUE(scene.skybox->built);
        if (made_before) {
            held->release();
            ASSERT_TRUE(wait_for_cube(*scene.skybox, hal, &log));
        }
        trace_lines_c package_log;  // the package's progress lines
        const std::string package = at("sky.ozm");
        ASSERT_TRUE(scene.save(&package_log, package.c_str(), false)) << package_log.text();
        ASSERT_TRUE(scene.load(&package_log, package.c_str())) << package_log.text();

        ASSERT_EQ(std::string(ozm_skybox_c::map_file(scene.skybox->env).c_str()), path);
        scene.skybox->cube_maker = counted_makings_t::maker(held);
        scene.skybox->built = scene.skybox->build_textures(hal, &log);
        ASSERT_TRUE(scene.skybox->built);
        held->release();
        ASSERT_TRUE(wait_for_cube(*scene.skybox, hal, &log)) << made_before;
        EXPECT_EQ(held->starts().size(), 1u) << made_before << ": made once";
        EXPECT_TRUE(shows_the_cube(*scene.skybox, hal)) << made_before;
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

}  // namespace
