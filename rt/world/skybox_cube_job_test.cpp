// The sky box's cube made off the frame loop: frames never wait for it,
// the cube of a file is made once while the file stays the same, and a
// sky box that goes while its cube is being made stops the making without
// waiting for it.
#include "rt/world/skybox_cube_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/file_times.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

class SkyboxCubeJob : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        start_without_sky_cubes();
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
        return [this, held](lvx_map_c& map, img_c& cube, std::string& why,
                            const std::atomic<bool>* stop) -> SKYBOX_CUBE_OUTCOME {
            ++makings;
            while (held && !open.load()) {
                if (stop->load()) {
                    ++stopped;
                    why = "stopped";
                    return SKYBOX_CUBE_FAILED;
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
// start returns, with no environment texture and no dome drawn; once it
// finishes, the next frame start makes the cube the texture.
TEST_F(SkyboxCubeJob, FramesDrawNoDomeUntilTheCubeIsMade) {
    ozm_skybox_c skybox;
    skybox.cube_maker = counted(true);
    point_at(skybox.env, at("sky.environment"));
    skybox.built = skybox.build_textures(hal, &log);
    ASSERT_TRUE(skybox.built);
    EXPECT_EQ(skybox.env_texture, -1);
    const ozm_sky_resources_t resources{7, 8, 1, 2, 3, 4};
    const float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int frame = 0; frame < 20; ++frame) {
        skybox.take_finished_cube(hal, &log);
        EXPECT_TRUE(skybox.making_cube());
        EXPECT_EQ(skybox.env_texture, -1);
        skybox.render_sky(hal, resources, mvp);
        sleep_ms(1);
    }
    EXPECT_TRUE(hal.calls.empty()) << "nothing made, nothing drawn";

    open = true;
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    EXPECT_EQ(makings, 1);
    EXPECT_TRUE(log.lines.empty()) << log.text();
    ASSERT_EQ(hal.calls.size(), 1u);
    EXPECT_EQ(hal.calls[0], "create_texture 0" + texture_call("4x4") + " mips 3 flags 0");
    EXPECT_EQ(skybox.env_texture, 0);
    skybox.render_sky(hal, resources, mvp);
    EXPECT_NE(std::find(hal.calls.begin(), hal.calls.end(),
                        "texture cube 0 " + std::to_string(hal.defaults.smp_linear_c)),
              hal.calls.end());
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
// tells that making to stop, which it then does on its own thread.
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
    EXPECT_TRUE(poll_until([&] { return stopped == 1; }));
    // The new one starts once the old has ended.
    EXPECT_TRUE(poll_until([&] {
        skybox->take_finished_cube(hal, &log);
        return makings == 2;
    }));
    skybox.reset();
    EXPECT_TRUE(poll_until([&] { return stopped == 2; }));
    EXPECT_EQ(makings, 2);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A making held inside the maker, deaf to the stop flag until the test lets
// it go, and then telling whether it was asked to stop. Shared with the
// making's thread, which may outlive the sky box and the test's frame.
struct held_making_t {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, let_go = false, left = false, told_to_stop = false;

    static skybox_cube_maker_t maker(std::shared_ptr<held_making_t> held) {
        return [held](lvx_map_c&, img_c&, std::string& why, const std::atomic<bool>* stop) {
            std::unique_lock<std::mutex> guard(held->lock);
            held->entered = true;
            held->changed.notify_all();
            held->changed.wait(guard, [&] { return held->let_go; });
            held->told_to_stop = stop->load();
            held->left = true;
            held->changed.notify_all();
            why = "stopped";
            return SKYBOX_CUBE_FAILED;
        };
    }
    template <typename F>
    bool wait(F done) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, hang_guard_left(), done);
    }
    void release() {
        const std::lock_guard<std::mutex> guard(lock);
        let_go = true;
        changed.notify_all();
    }
};

// Whatever drops a cube still being made (another picture, the sky box or
// its scene going, a package loaded over the scene), the engine thread
// goes on at once while the maker is provably still at work; the making
// is told to stop and ends on its own thread.
TEST_F(SkyboxCubeJob, DroppingACubeBeingMadeNeverWaitsForTheMaking) {
    ozm_scene_c saved;
    const std::string package = at("plain.ozm");
    trace_lines_c package_log;  // the package's progress lines
    ASSERT_TRUE(saved.save(&package_log, package.c_str(), false)) << package_log.text();
    generate(at("other.environment"));
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<ozm_scene_c>&)> drop;
    } drops[] = {
        {"another picture",
         [&](std::unique_ptr<ozm_scene_c>& scene) {
             point_at(scene->skybox->env, at("other.environment"));
             scene->skybox->release_textures(hal);
             scene->skybox->cube_maker = skybox_cube_make;
             ASSERT_TRUE(scene->skybox->build_textures(hal, &log));
         }},
        {"sky box reset", [](std::unique_ptr<ozm_scene_c>& scene) { scene->reset(); }},
        {"package loaded",
         [&](std::unique_ptr<ozm_scene_c>& scene) { ASSERT_TRUE(scene->load(&package_log, package.c_str())); }},
        {"scene deleted", [](std::unique_ptr<ozm_scene_c>& scene) { scene.reset(); }},
    };
    for (const auto& d : drops) {
        auto held = std::make_shared<held_making_t>();
        auto scene = std::make_unique<ozm_scene_c>();
        scene->skybox->cube_maker = held_making_t::maker(held);
        point_at(scene->skybox->env, at("sky.environment"));
        ASSERT_TRUE(scene->skybox->build_textures(hal, &log)) << d.what;
        ASSERT_TRUE(scene->skybox->making_cube()) << d.what << ": no making to wait for";
        ASSERT_TRUE(held->wait([&] { return held->entered; })) << d.what;

        // The drop on a thread of its own, the engine's here.
        std::promise<void> returned;
        std::future<void> drop_returned = returned.get_future();
        std::thread engine([&] {
            d.drop(scene);
            returned.set_value();
        });
        const bool at_once = drop_returned.wait_for(hang_guard_left()) == std::future_status::ready;
        bool busy;
        {
            const std::lock_guard<std::mutex> guard(held->lock);
            busy = !held->left;
        }
        held->release();
        engine.join();
        EXPECT_TRUE(at_once) << d.what << ": the drop waited for the making";
        EXPECT_TRUE(busy) << d.what;
        ASSERT_TRUE(held->wait([&] { return held->left; })) << d.what;
        EXPECT_TRUE(held->told_to_stop) << d.what;
        if (scene) {
            ASSERT_TRUE(wait_for_cube(*scene->skybox, hal, &log)) << d.what;
        }
        EXPECT_TRUE(log.lines.empty()) << d.what << ": " << log.text();
    }
}

// A file written anew within the same second, at the same size, is told
// from the one before by its finer write time: its cube is made again.
TEST_F(SkyboxCubeJob, AFileRewrittenWithinTheSameSecondIsMadeAgain) {
    const std::string file = at("sky.environment");
    os_file_stamp_t stamp;
    ASSERT_TRUE(os_file_stamp(file.c_str(), stamp));
    const int64_t second = stamp.modified - stamp.modified % 10000000;
    ASSERT_TRUE(set_file_write_time(file, second + 1000000));
    ozm_skybox_c skybox;
    skybox.cube_maker = counted(false);
    point_at(skybox.env, file);
    skybox.built = skybox.build_textures(hal, &log);
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    const std::vector<float> first = hal.texels.at(size_t(skybox.env_texture));

    // Another picture of the same size: a file of the same bytes' count.
    img_c picture(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    float* p = reinterpret_cast<float*>(picture.buf());
    for (int32_t i = 0; i < 16 * 8 * 3; ++i) p[i] = 2.0f;
    ASSERT_TRUE(picture.save(at("sky.hdr").c_str(), 0));
    const uintmax_t bytes = std::filesystem::file_size(file);
    generate(file);
    ASSERT_EQ(std::filesystem::file_size(file), bytes);
    ASSERT_TRUE(set_file_write_time(file, second + 6000000));
    skybox.release_textures(hal);
    ASSERT_TRUE(skybox.build_textures(hal, &log));
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    EXPECT_EQ(makings, 2);
    EXPECT_NE(hal.texels.at(size_t(skybox.env_texture)), first);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A sky box whose rebuild fails (the background turned on with no picture)
// while its cube is being made: the making goes on and its cube is taken,
// though not shown, the sky box being unbuilt. Its key, as the build made it.
class SkyboxCubeUnbuilt : public SkyboxCubeJob {
protected:
    skybox_cube_key_t make_while_unbuilt() {
        skybox.cube_maker = counted(true);
        point_at(skybox.env, at("sky.environment"));
        const skybox_cube_key_t key =
            skybox_cube_key(*static_cast<const lvx_map_c*>(skybox.env.custom_data(SKYBOX_MAP)));
        skybox.built = skybox.build_textures(hal, &log);
        EXPECT_TRUE(skybox.built);
        EXPECT_TRUE(skybox.making_cube());
        skybox.bkg.set_int(SKYBOX_USE, 1);
        skybox.release_textures(hal);
        skybox.built = skybox.build_textures(hal, &log);
        EXPECT_FALSE(skybox.built);
        EXPECT_TRUE(skybox.making_cube()) << "the making goes on";
        open = true;
        EXPECT_TRUE(wait_for_cube(skybox, hal, &log));
        EXPECT_EQ(skybox.env_texture, -1) << "unbuilt: not shown";
        EXPECT_EQ(makings, 1);
        EXPECT_EQ(log.text(), "error: Sky box: the background map names no file\n");
        log.lines.clear();
        return key;
    }
    ozm_skybox_c skybox;
};

// The next build shows that cube as it is, at once, with no second making
// of the same file, even once the cache has let it go (as it does with
// cubes past its bound).
TEST_F(SkyboxCubeUnbuilt, TheCubeIsShownByTheNextBuildWithoutAnotherMaking) {
    const skybox_cube_key_t key = make_while_unbuilt();
    // Two cubes of the largest size push it out of the process's cache.
    for (const char* other : {"pushing out 1", "pushing out 2"}) {
        skybox_cube_key_t k;
        k.path = other;
        skybox_cube_cache().keep(k, std::make_shared<const img_c>(skybox_cube_max_size, skybox_cube_max_size,
                                                                  OZMSDK_IMG_FORMAT_RGBA32F, 0, 32, nullptr));
    }
    ASSERT_EQ(skybox_cube_cache().find(key), nullptr);

    skybox.bkg.set_int(SKYBOX_USE, 0);
    skybox.release_textures(hal);
    skybox.built = skybox.build_textures(hal, &log);
    ASSERT_TRUE(skybox.built);
    EXPECT_FALSE(skybox.making_cube()) << "the same file made again";
    ASSERT_GE(skybox.env_texture, 0);
    EXPECT_EQ(hal.texels.at(size_t(skybox.env_texture)).size(), size_t(4 * 6 * (16 + 4 + 1)));
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    EXPECT_EQ(makings, 1);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A build for no file, or another, lets that cube go: the cache alone
// keeps it then, and a cube past the cache's bound is freed.
TEST_F(SkyboxCubeUnbuilt, ABuildForAnotherFileLetsTheCubeGo) {
    const skybox_cube_key_t key = make_while_unbuilt();
    point_at(skybox.env, "");
    skybox.bkg.set_int(SKYBOX_USE, 0);
    skybox.release_textures(hal);
    skybox.built = skybox.build_textures(hal, &log);
    ASSERT_TRUE(skybox.built);
    EXPECT_FALSE(skybox.making_cube());
    EXPECT_EQ(skybox.env_texture, -1);
    const std::shared_ptr<const img_c> kept = skybox_cube_cache().find(key);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept.use_count(), 2) << "the cache's and this one: the sky box holds none";
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// The cache counts the bytes of what it keeps: the least recently used go
// once the bound is passed, and a cube larger than the bound is not kept.
TEST(SkyboxCubeCache, KeepsCubesWithinItsBoundOfBytes) {
    start_without_sky_cubes();
    // Closed forms: 96 bytes a texel of six faces, the levels summing to
    // 4/3 of the first less a third: (4^10 - 1) / 3 = 349525 for 512.
    EXPECT_EQ(skybox_cube_bytes(1), 96u);
    EXPECT_EQ(skybox_cube_bytes(4), 96u * (16 + 4 + 1));
    EXPECT_EQ(skybox_cube_bytes(512), 96u * 349525);
    const auto cube = [](int32_t n) {
        auto made = std::make_shared<img_c>(n, n, OZMSDK_IMG_FORMAT_RGBA32F, 0, 32, nullptr);
        EXPECT_EQ(size_t(made->byte_size(0, made->mip_count)), skybox_cube_bytes(n));
        return std::shared_ptr<const img_c>(made);
    };
    const auto key = [](const char* path) {
        skybox_cube_key_t k;
        k.path = path;
        return k;
    };
    skybox_cube_cache_c cache(skybox_cube_bytes(8) + skybox_cube_bytes(4));
    cache.keep(key("a"), cube(8));
    cache.keep(key("b"), cube(4));
    EXPECT_EQ(cache.held(), skybox_cube_bytes(8) + skybox_cube_bytes(4));
    EXPECT_NE(cache.find(key("a")), nullptr);  // now the most recent
    cache.keep(key("c"), cube(2));
    EXPECT_EQ(cache.find(key("b")), nullptr) << "the least recent went";
    EXPECT_NE(cache.find(key("a")), nullptr);
    EXPECT_EQ(cache.held(), skybox_cube_bytes(8) + skybox_cube_bytes(2));
    // The same key again replaces its cube.
    cache.keep(key("c"), cube(4));
    EXPECT_EQ(cache.held(), skybox_cube_bytes(8) + skybox_cube_bytes(4));
    cache.keep(key("d"), cube(16));
    EXPECT_EQ(cache.find(key("d")), nullptr) << "larger than the bound";
    EXPECT_EQ(cache.held(), skybox_cube_bytes(8) + skybox_cube_bytes(4));

    // The process's: two cubes of 512, not a third, nor one of 1024 (an
    // environment file's, 134 MB).
    skybox_cube_cache_c& process = skybox_cube_cache();
    process.keep(key("first"), cube(512));
    process.keep(key("second"), cube(512));
    EXPECT_EQ(process.held(), 2 * skybox_cube_bytes(512));
    EXPECT_NE(process.find(key("first")), nullptr);
    process.keep(key("third"), cube(512));
    EXPECT_EQ(process.find(key("second")), nullptr);
    EXPECT_EQ(process.held(), 2 * skybox_cube_bytes(512));
    process.keep(key("large"), cube(1024));
    EXPECT_EQ(process.find(key("large")), nullptr);
    EXPECT_LE(process.held(), 2 * skybox_cube_bytes(512));
}

}  // namespace
