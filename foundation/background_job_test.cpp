#include "foundation/background_job.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Holds the work where it stands until the test lets it go; tells when the
// work has reached it and when the job said it ended.
struct gate_t {
    void pass() {
        std::unique_lock<std::mutex> hold(m);
        reached = true;
        changed.notify_all();
        changed.wait_for(hold, hang_guard_left(), [&] { return open; });
    }
    void release() {
        std::lock_guard<std::mutex> hold(m);
        open = true;
        changed.notify_all();
    }
    void ended() {
        std::lock_guard<std::mutex> hold(m);
        ++ends;
        changed.notify_all();
    }
    bool wait_reached() {
        std::unique_lock<std::mutex> hold(m);
        return changed.wait_for(hold, hang_guard_left(), [&] { return reached; });
    }
    bool wait_ended() {
        std::unique_lock<std::mutex> hold(m);
        return changed.wait_for(hold, hang_guard_left(), [&] { return ends > 0; });
    }

    std::mutex m;
    std::condition_variable changed;
    bool reached = false, open = false;
    int ends = 0;
};

// While the work is held the owner goes on: the job is busy with its label
// and progress, refuses a second job and runs no completion; once the work
// returns, the end is told from the work's thread and the completion runs
// on the owner's thread, after which the next job may start.
TEST(BackgroundJob, the_owner_answers_while_the_work_is_held_and_takes_its_end_on_its_own_thread) {
    gate_t gate;
    background_job_c job([&] { gate.ended(); });
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id work_thread, completion_thread;
    int result = 0, completions = 0;

    ASSERT_TRUE(job.start(
        "Saving...",
        [&](progress_c& progress) {
            work_thread = std::this_thread::get_id();
            progress.begin(400);
            progress.add(100);
            gate.pass();
            progress.add(300);
            result = 42;
        },
        [&] {
            completion_thread = std::this_thread::get_id();
            ++completions;
            EXPECT_EQ(result, 42);  // the work's result, seen after the join
            EXPECT_FALSE(job.busy());
        }));
    ASSERT_TRUE(gate.wait_reached());

    EXPECT_TRUE(job.busy());
    EXPECT_STREQ(job.label(), "Saving...");
    EXPECT_EQ(job.progress().percent(), 25);
    EXPECT_FALSE(job.work_ended());
    EXPECT_FALSE(job.start("another", [](progress_c&) {}, [] {}));
    job.finish();  // early: nothing happens
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(job.busy());

    gate.release();
    ASSERT_TRUE(gate.wait_ended());
    EXPECT_TRUE(job.work_ended());
    job.finish();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completion_thread, owner);
    EXPECT_NE(work_thread, owner);
    EXPECT_FALSE(job.busy());
    EXPECT_STREQ(job.label(), "");
    job.finish();  // a repeated end message does nothing
    EXPECT_EQ(completions, 1);

    bool second = false;
    ASSERT_TRUE(job.start("next", [](progress_c&) {}, [&] { second = true; }));
    job.wait();
    EXPECT_TRUE(second);
    EXPECT_FALSE(job.busy());
}

// A completion may start the next job, as a load that goes on to the next
// step does; a job still running when its owner goes is waited for, its
// completion dropped.
TEST(BackgroundJob, a_completion_starts_the_next_and_the_end_of_the_owner_waits_for_the_work) {
    std::vector<int> order;
    gate_t gate;
    {
        background_job_c job;
        ASSERT_TRUE(job.start("one", [&](progress_c&) { order.push_back(1); },
                              [&] {
                                  order.push_back(2);
                                  EXPECT_TRUE(job.start("two", [&](progress_c&) { order.push_back(3); },
                                                        [&] { order.push_back(4); }));
                              }));
        job.wait();
        EXPECT_TRUE(job.busy());
        job.wait();
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

        ASSERT_TRUE(job.start("held", [&](progress_c&) { gate.pass(); order.push_back(5); },
                              [&] { order.push_back(6); }));
        ASSERT_TRUE(gate.wait_reached());
        gate.release();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Work that never returns by itself (a file on a network that hangs) does
// not hold its owner: asked to give up it sees so in its progress; waited
// for within a limit it is still running; left, the job is free at once for
// the next work, and the left work's completion never runs nor is its end
// told, even once it returns.
TEST(BackgroundJob, work_that_does_not_return_can_be_cancelled_waited_for_within_a_limit_and_left) {
    gate_t gate;
    int ends = 0;
    background_job_c job([&] { ++ends; });
    bool saw_cancel = false, completed = false;
    auto captured = std::make_shared<int>(1);
    const std::weak_ptr<int> watched = captured;
    ASSERT_TRUE(job.start(
        "Loading...",
        [&, captured](progress_c& progress) {
            gate.pass();
            saw_cancel = progress.cancelled();
        },
        [&] { completed = true; }));
    ASSERT_TRUE(gate.wait_reached());
    captured.reset();
    EXPECT_FALSE(job.cancelled());
    job.cancel();
    EXPECT_TRUE(job.cancelled());
    EXPECT_TRUE(job.progress().cancelled());
    EXPECT_FALSE(job.wait_for(0));
    EXPECT_TRUE(job.busy());

    job.leave();
    EXPECT_FALSE(job.busy());
    EXPECT_TRUE(job.left_running());
    EXPECT_STREQ(job.label(), "");
    EXPECT_FALSE(job.progress().cancelled()) << "no work runs now";
    bool next = false;
    ASSERT_TRUE(job.start("next", [](progress_c&) {}, [&] { next = true; }));
    EXPECT_TRUE(job.wait_for(hang_guard_left_ms()));
    EXPECT_TRUE(next);
    const int ends_before_release = ends;

    gate.release();
    ASSERT_TRUE(poll_until([&] { return !job.left_running(); }));
    EXPECT_TRUE(saw_cancel);
    EXPECT_FALSE(completed);
    EXPECT_EQ(ends, ends_before_release) << "a left work's end is told to nobody";
    EXPECT_TRUE(watched.expired()) << "a left work keeps what it captured once it returned";
}

// Work left after it returned, before its owner finished it, lets go of
// what it captured: the job keeps nothing of it.
TEST(BackgroundJob, work_left_after_it_returned_keeps_nothing) {
    gate_t gate;
    background_job_c job([&] { gate.ended(); });
    auto captured = std::make_shared<int>(1);
    const std::weak_ptr<int> watched = captured;
    ASSERT_TRUE(job.start("Saving...", [captured](progress_c&) {}, [] {}));
    captured.reset();
    ASSERT_TRUE(gate.wait_ended());
    job.leave();
    EXPECT_FALSE(job.left_running());
    // The work's thread lets go of its share as it ends.
    EXPECT_TRUE(poll_until([&] { return watched.expired(); }));
}

// A work that returns within the limit ends the wait early, and its
// completion runs there; a job that is not busy is waited for at once.
TEST(BackgroundJob, a_wait_within_a_limit_ends_when_the_work_returns) {
    background_job_c job;
    EXPECT_TRUE(job.wait_for(0));
    gate_t gate;
    bool completed = false;
    ASSERT_TRUE(job.start("Saving...", [&](progress_c&) { gate.pass(); }, [&] { completed = true; }));
    ASSERT_TRUE(gate.wait_reached());
    gate.release();
    EXPECT_TRUE(job.wait_for(hang_guard_left_ms()));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(job.left_running());
}

// Stages of one piece of work move the whole over their shares, each in
// its own unit; a stage that cannot tell its total moves it when complete;
// a cancel of the whole reaches the stage at its next step.
TEST(Progress, stages_move_the_whole_over_their_shares_and_hear_its_cancel) {
    progress_c whole;
    whole.begin(1000);
    progress_share_c read(&whole, 0, 600);
    read.begin(300);
    read.add(150);
    EXPECT_EQ(whole.done(), 300);
    read.add(150);
    EXPECT_EQ(whole.done(), 600);
    read.add(10);  // past its total: the share is full
    EXPECT_EQ(whole.done(), 600);
    progress_share_c develop(&whole, 600, 1000);
    develop.begin(0);
    EXPECT_EQ(whole.done(), 600);
    whole.cancel();
    EXPECT_FALSE(develop.cancelled());
    develop.add(1);
    EXPECT_TRUE(develop.cancelled());
    develop.complete();
    EXPECT_EQ(whole.done(), 1000);
    EXPECT_EQ(whole.percent(), 100);
    progress_share_c nobodys(nullptr, 0, 10);
    nobodys.begin(5);
    nobodys.add(5);
    nobodys.complete();
    EXPECT_EQ(nobodys.percent(), 100);
}

TEST(Progress, percent_of_the_total_in_whole_steps_and_none_without_a_total) {
    const struct {
        int64_t total, done;
        int32_t percent;
    } cases[] = {
        {0, 5, -1}, {200, 0, 0}, {200, 1, 0}, {200, 199, 99}, {200, 200, 100}, {200, 300, 100},
        {INT64_MAX, INT64_MAX / 2, 50}, {INT64_MAX, INT64_MAX, 100},
    };
    for (const auto& c : cases) {
        progress_c progress;
        progress.begin(c.total);
        progress.add(c.done);
        EXPECT_EQ(progress.percent(), c.percent) << c.total << " " << c.done;
    }
}

}  // namespace
