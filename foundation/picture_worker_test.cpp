// Pictures handed from a worker to the thread that asked for them: the
// newest request's newest stage is what is taken, a cancel or a newer
// request leaves nothing older to take, and the worker may go while a job
// runs.

#include "foundation/picture_worker.h"
#include "testing/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/image/img_format.h"

namespace {

// A job that hands over one 4 x 4 picture of each grey level given.
picture_worker_c::job_t greys(std::initializer_list<uint8_t> levels) {
    std::vector<uint8_t> list(levels);
    return [list](const picture_worker_c::hand_over_t& hand_over, const std::atomic<bool>&) {
        for (uint8_t level : list) {
            img_c picture(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
            const rgb8_t fill{level, level, level};
            picture.fill(&fill);
            hand_over(picture);
        }
    };
}

int32_t grey_of(const img_c& picture) { return picture.buf() ? picture.pixel_at(3, 3)[0] : -1; }

bool wait_until_set(const std::atomic<bool>& flag) {
    const auto give_up = std::chrono::steady_clock::now() + hang_guard_left();
    while (!flag && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    return flag;
}

class PictureWorker : public ::testing::Test {
protected:
    std::atomic<int32_t> announced{0};
    picture_worker_c pictures{[this] { ++announced; }};
};

TEST_F(PictureWorker, TheNewestStageOfTheNewestRequestIsTakenOnce) {
    img_c taken;
    EXPECT_FALSE(pictures.take(taken));
    ASSERT_TRUE(pictures.request(greys({10, 20})));
    ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
    EXPECT_EQ(announced, 2) << "each stage";
    EXPECT_TRUE(pictures.pending());
    ASSERT_TRUE(pictures.take(taken));
    EXPECT_FALSE(pictures.pending());
    EXPECT_EQ(grey_of(taken), 20);
    EXPECT_FALSE(pictures.take(taken));

    // Requests while held: the last one only.
    pictures.worker.hold(true);
    ASSERT_TRUE(pictures.request(greys({30})));
    ASSERT_TRUE(pictures.request(greys({40})));
    EXPECT_FALSE(pictures.take(taken));
    pictures.worker.hold(false);
    ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
    EXPECT_EQ(announced, 3);
    ASSERT_TRUE(pictures.take(taken));
    EXPECT_EQ(grey_of(taken), 40);
}

// A picture handed over after a newer request or a cancel is not kept,
// though its job ran on.
TEST_F(PictureWorker, NothingOlderThanTheLastRequestOrCancelIsTaken) {
    for (bool by_cancel : {false, true}) {
        std::atomic<bool> started{false}, go_on{false};
        ASSERT_TRUE(pictures.request([&](const picture_worker_c::hand_over_t& hand_over, const std::atomic<bool>&) {
            started = true;
            wait_until_set(go_on);
            greys({50})(hand_over, std::atomic<bool>{false});
        }));
        ASSERT_TRUE(wait_until_set(started));
        if (by_cancel)
            pictures.cancel();
        else
            ASSERT_TRUE(pictures.request(greys({60})));
        go_on = true;
        ASSERT_TRUE(pictures.worker.wait_idle(hang_guard_left_ms()));
        img_c taken;
        if (by_cancel) {
            EXPECT_FALSE(pictures.take(taken));
        } else {
            ASSERT_TRUE(pictures.take(taken));
            EXPECT_EQ(grey_of(taken), 60);
        }
        EXPECT_EQ(announced, 1) << "the newer request's picture only";
    }
}

// Destroyed while a job runs: it is told to stop, and the worker has
// ended when the destructor returns.
TEST(PictureWorkerEnd, DestroyedWhileAJobRuns) {
    std::atomic<bool> started{false}, stopped{false};
    {
        picture_worker_c pictures(nullptr);
        ASSERT_TRUE(pictures.request([&](const picture_worker_c::hand_over_t&, const std::atomic<bool>& superseded) {
            started = true;
            wait_until_set(superseded);
            stopped = superseded.load();
        }));
        ASSERT_TRUE(wait_until_set(started));
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
