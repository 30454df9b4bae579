// What the sky box's makings may hold: the cube in use stays whatever its
// size, one making runs per sky box, and the process bounds them all. The
// makers here make tiny cubes and are held by the test, which sees their
// starts and ends as events.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rt/world/skybox.h"
#include "rt/world/skybox_testing.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"
#include "testing/trace_lines.h"

namespace {

// The makings a test holds: which started, how many ran at once, which
// were told to stop. Shared with the makings' threads.
struct held_makings_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> started;  // paths, in order
    int32_t running = 0, most = 0, told_to_stop = 0;
    std::vector<std::string> let_go;  // paths whose making may finish
    bool stopped_may_end = false;     // makings told to stop may end
    SKYBOX_CUBE_OUTCOME outcome = SKYBOX_CUBE_MADE;

    // A 2 x 2 cube whose texels are all `value`, made once its path is let
    // go; one told to stop ends once stopped_may_end.
    static skybox_cube_maker_t maker(const std::shared_ptr<held_makings_t>& held) {
        return [held](lvx_map_c& map, img_c& cube, std::string& why,
                      const std::atomic<bool>* stop) -> SKYBOX_CUBE_OUTCOME {
            const std::string path = skybox_cube_key(map).path;
            std::unique_lock<std::mutex> guard(held->lock);
            held->started.push_back(path);
            held->most = std::max(held->most, ++held->running);
            held->changed.notify_all();
            bool stopping = false;
            // The stop flag is not signalled: it is looked at every 2 ms.
            while (!(stopping && held->stopped_may_end) &&
                   std::find(held->let_go.begin(), held->let_go.end(), path) == held->let_go.end()) {
                held->changed.wait_for(guard, std::chrono::milliseconds(2));
                stopping = stop->load();
            }
            --held->running;
            held->changed.notify_all();
            if (stopping) {
                ++held->told_to_stop;
                why = "stopped";
                return SKYBOX_CUBE_FAILED;
            }
            if (held->outcome != SKYBOX_CUBE_MADE) {
                why = "no cube of " + path;
                return held->outcome;
            }
            if (!cube.create(2, 2, OZMSDK_IMG_FORMAT_RGBA32F, 0, 32)) return SKYBOX_CUBE_SHORT_OF_MEMORY;
            float* texels = reinterpret_cast<float*>(cube.buf());
            std::fill(texels, texels + cube.byte_size(0, cube.mip_count) / 4, float(path.size()));
            return SKYBOX_CUBE_MADE;
        };
    }
    template <typename F>
    bool wait(F done) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, hang_guard_left(), done);
    }
    void release(const std::string& path) {
        const std::lock_guard<std::mutex> guard(lock);
        let_go.push_back(path);
        changed.notify_all();
    }
    void end_stopped() {
        const std::lock_guard<std::mutex> guard(lock);
        stopped_may_end = true;
        changed.notify_all();
    }
    size_t started_count() {
        const std::lock_guard<std::mutex> guard(lock);
        return started.size();
    }
};

class SkyboxCubeBound : public ::testing::Test {
protected:
    void SetUp() override { start_without_sky_cubes(); }
    // A sky box whose "env" map names `path` (no file is read), built.
    void build(ozm_skybox_c& skybox, const std::string& path) {
        point_at(skybox.env, path);
        skybox.release_textures(hal);
        skybox.built = skybox.build_textures(hal, &log);
        ASSERT_TRUE(skybox.built);
    }

    std::shared_ptr<held_makings_t> held = std::make_shared<held_makings_t>();
    texture_keeping_hal_c hal;
    trace_lines_c log;
};

// A cube past the cache's bound (as a 1024 environment file's, 134 MB, is
// past its 64 MiB) is made once: the rebuilds that follow show it again.
TEST_F(SkyboxCubeBound, ACubePastTheCachesBoundIsMadeOnceOverRebuilds) {
    skybox_cube_cache_c& cache = skybox_cube_cache();
    struct restore_t {
        skybox_cube_cache_c& cache;
        size_t bound;
        ~restore_t() { cache.set_capacity(bound); }
    } restore{cache, cache.set_capacity(skybox_cube_bytes(1))};
    const std::string path = "bound-large.environment";
    held->release(path);
    ozm_skybox_c skybox;
    skybox.cube_maker = held_makings_t::maker(held);
    build(skybox, path);
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    ASSERT_GE(skybox.env_texture, 0);
    EXPECT_EQ(cache.find(skybox_cube_key(*static_cast<const lvx_map_c*>(skybox.env.custom_data(SKYBOX_MAP)))),
              nullptr)
        << "past the bound: the cache does not keep it";
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        build(skybox, path);
        EXPECT_FALSE(skybox.making_cube()) << rebuild;
        ASSERT_GE(skybox.env_texture, 0) << rebuild;
        EXPECT_EQ(hal.texels.at(size_t(skybox.env_texture)), std::vector<float>(4 * (24 + 6), float(path.size())));
    }
    EXPECT_EQ(held->started_count(), 1u);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// Five pictures in quick succession: the first making is told to stop and
// nothing else starts until it has ended; then only the last picture's
// runs, and its cube is shown.
TEST_F(SkyboxCubeBound, QuickPictureChangesRunOneMakingAtATime) {
    ozm_skybox_c skybox;
    skybox.cube_maker = held_makings_t::maker(held);
    const std::string pictures[] = {"one.hdr", "second.hdr", "third.hdr", "fourth.hdr", "fifth-last.hdr"};
    build(skybox, pictures[0]);
    ASSERT_TRUE(skybox.making_cube()) << "no making to wait for";
    ASSERT_TRUE(held->wait([&] { return held->started.size() == 1; }));
    for (int i = 1; i < 5; ++i) {
        build(skybox, pictures[i]);
        ASSERT_TRUE(skybox.making_cube()) << i << ": no making to wait for";
        skybox.take_finished_cube(hal, &log);
    }
    EXPECT_EQ(held->started_count(), 1u) << "nothing starts beside the making told to stop";
    held->end_stopped();
    ASSERT_TRUE(poll_until([&] {
        skybox.take_finished_cube(hal, &log);
        return held->started_count() == 2;
    }));
    held->release(pictures[4]);
    ASSERT_TRUE(wait_for_cube(skybox, hal, &log));
    const std::lock_guard<std::mutex> guard(held->lock);
    EXPECT_EQ(held->started, (std::vector<std::string>{pictures[0], pictures[4]}));
    EXPECT_EQ(held->most, 1);
    EXPECT_EQ(held->told_to_stop, 1);
    ASSERT_GE(skybox.env_texture, 0);
    EXPECT_EQ(hal.texels.at(size_t(skybox.env_texture)).at(0), float(pictures[4].size()));
    EXPECT_TRUE(log.lines.empty()) << "a making told to stop says nothing: " << log.text();
}

// The process's bound counts every sky box's makings, those of sky boxes
// gone included: a making past it waits for a place, and takes it at the
// frame after one ends.
TEST_F(SkyboxCubeBound, TheProcessBoundHoldsTheMakingsOfAllSkyBoxes) {
    struct restore_t {
        int32_t bound;
        ~restore_t() { skybox_cube_makings().set_bound(bound); }
    } restore{skybox_cube_makings().set_bound(2)};
    auto first = std::make_unique<ozm_skybox_c>();
    ozm_skybox_c second, third;
    ozm_skybox_c* boxes[] = {first.get(), &second, &third};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->cube_maker = held_makings_t::maker(held);
        build(*boxes[i], "bound-" + std::to_string(i) + ".hdr");
        ASSERT_TRUE(boxes[i]->making_cube()) << "no making to wait for";
    }
    ASSERT_TRUE(held->wait([&] { return held->started.size() == 2; }));
    third.take_finished_cube(hal, &log);
    EXPECT_TRUE(third.making_cube());
    EXPECT_EQ(held->started_count(), 2u) << "the third waits for a place";
    // The first sky box goes: its making, told to stop, keeps its place
    // until it ends.
    first.reset();
    third.take_finished_cube(hal, &log);
    EXPECT_EQ(held->started_count(), 2u);
    held->end_stopped();
    ASSERT_TRUE(poll_until([&] {
        third.take_finished_cube(hal, &log);
        return held->started_count() == 3;
    }));
    held->release("bound-1.hdr");
    held->release("bound-2.hdr");
    EXPECT_TRUE(wait_for_cube(second, hal, &log));
    EXPECT_TRUE(wait_for_cube(third, hal, &log));
    EXPECT_EQ(held->most, 2);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

// A making short of memory is said, and tried again at the next build; a
// file that failed otherwise waits until it changes.
TEST_F(SkyboxCubeBound, OnlyAFailureForWantOfMemoryIsTriedAgain) {
    const struct {
        SKYBOX_CUBE_OUTCOME outcome;
        const char* path;
        size_t makings_after_rebuild;
    } cases[] = {
        {SKYBOX_CUBE_SHORT_OF_MEMORY, "memory-short.hdr", 2},
        {SKYBOX_CUBE_FAILED, "unreadable.hdr", 1},
    };
    for (const auto& c : cases) {
        held = std::make_shared<held_makings_t>();
        held->outcome = c.outcome;
        held->release(c.path);
        ozm_skybox_c skybox;
        skybox.cube_maker = held_makings_t::maker(held);
        build(skybox, c.path);
        ASSERT_TRUE(wait_for_cube(skybox, hal, &log)) << c.path;
        EXPECT_EQ(log.text(), "error: Sky box: no cube of " + std::string(c.path) + "\n");
        log.lines.clear();
        held->outcome = SKYBOX_CUBE_MADE;
        build(skybox, c.path);
        ASSERT_TRUE(wait_for_cube(skybox, hal, &log)) << c.path;
        EXPECT_EQ(held->started_count(), c.makings_after_rebuild) << c.path;
        EXPECT_EQ(skybox.env_texture >= 0, c.makings_after_rebuild == 2) << c.path;
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

}  // namespace
