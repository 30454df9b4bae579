#include "foundation/superseding_worker.h"
#include "testing/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the jobs did, in order, from any thread.
struct journal_t {
    void add(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
    }
    std::vector<std::string> read() {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

superseding_worker_c::job_t note(journal_t& journal, const std::string& name) {
    return [&journal, name](const std::atomic<bool>&) { journal.add(name); };
}

// A job that says it started, then runs until it is superseded (or the
// test's guard runs out) and says whether it was.
superseding_worker_c::job_t until_superseded(journal_t& journal, const std::string& name,
                                             std::atomic<bool>& started) {
    return [&journal, &started, name](const std::atomic<bool>& superseded) {
        started = true;
        const auto give_up = std::chrono::steady_clock::now() + hang_guard_left();
        while (!superseded && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        journal.add(name + (superseded ? " superseded" : " ran out"));
    };
}

bool wait_for_flag(const std::atomic<bool>& flag) {
    const auto give_up = std::chrono::steady_clock::now() + hang_guard_left();
    while (!flag && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    return flag;
}

using lines_t = std::vector<std::string>;

TEST(SupersedingWorker, RunsTheNewestJobAndDropsTheOnesItSupersededUnrun) {
    journal_t journal;
    superseding_worker_c worker;
    ASSERT_TRUE(worker.submit(note(journal, "first")));
    ASSERT_TRUE(worker.wait_idle(hang_guard_left_ms()));
    EXPECT_EQ(journal.read(), lines_t{"first"});

    // Handed in while held: only the last of them runs, once released.
    worker.hold(true);
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(worker.submit(note(journal, name)));
    EXPECT_TRUE(worker.busy()) << "waiting while held";
    EXPECT_FALSE(worker.wait_idle(0));
    EXPECT_EQ(journal.read(), lines_t{"first"});
    worker.hold(false);
    ASSERT_TRUE(worker.wait_idle(hang_guard_left_ms()));
    EXPECT_EQ(journal.read(), (lines_t{"first", "c"}));
    EXPECT_FALSE(worker.busy());
}

// A newer job tells the running one to stop and runs after it; cancel
// stops the running one and drops the waiting one.
TEST(SupersedingWorker, ANewerJobOrACancelStopsTheRunningOne) {
    journal_t journal;
    superseding_worker_c worker;
    std::atomic<bool> started{false};
    ASSERT_TRUE(worker.submit(until_superseded(journal, "long", started)));
    ASSERT_TRUE(wait_for_flag(started));
    ASSERT_TRUE(worker.submit(note(journal, "next")));
    ASSERT_TRUE(worker.wait_idle(hang_guard_left_ms()));
    EXPECT_EQ(journal.read(), (lines_t{"long superseded", "next"}));

    std::atomic<bool> again{false};
    ASSERT_TRUE(worker.submit(until_superseded(journal, "second", again)));
    ASSERT_TRUE(wait_for_flag(again));
    worker.hold(true);
    ASSERT_TRUE(worker.submit(note(journal, "dropped")));
    worker.cancel();
    ASSERT_TRUE(worker.wait_idle(hang_guard_left_ms()));
    worker.hold(false);
    EXPECT_EQ(journal.read(), (lines_t{"long superseded", "next", "second superseded"}));
}

// Destroyed while a job runs and another waits: the running one is told to
// stop, the waiting one never runs, and everything a job held is released
// before the destructor returns; stopped, the worker starts again.
TEST(SupersedingWorker, DestructionStopsTheRunningJobAndJoins) {
    journal_t journal;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    {
        superseding_worker_c worker;
        std::atomic<bool> started{false};
        auto job = until_superseded(journal, "running", started);
        ASSERT_TRUE(worker.submit([job, held](const std::atomic<bool>& superseded) { job(superseded); }));
        held.reset();
        ASSERT_TRUE(wait_for_flag(started));
        ASSERT_TRUE(worker.submit(note(journal, "never")));
    }
    EXPECT_EQ(journal.read(), lines_t{"running superseded"});
    EXPECT_TRUE(watch.expired());

    superseding_worker_c worker;
    worker.stop();  // before any thread: nothing to do
    ASSERT_TRUE(worker.submit(note(journal, "one")));
    worker.stop();
    ASSERT_TRUE(worker.submit(note(journal, "two")));
    ASSERT_TRUE(worker.wait_idle(hang_guard_left_ms()));
    const lines_t lines = journal.read();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "two");
}

}  // namespace
