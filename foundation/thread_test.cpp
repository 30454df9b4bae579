/*
 * Checks the thread wrapper and mutex_c against real threads. The tests cover contended increments
 * that only come out right under the mutex, recursive locking by the owner, join on finished, null
 * and repeated handles, closing a thread that is still running, the length of sleep_ms, and how
 * run_shares splits indices into shares.
 */
#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "testing/poll_until.h"

namespace {

// One counter is shared by every worker through the argument pointer, and its mutex guards value.
struct counter_t {
    mutex_c mutex;
    int64_t value = 0;
};

uintptr_t count_under_mutex(void* argument) {
    auto* counter = static_cast<counter_t*>(argument);
    for (int i = 0; i < 20000; ++i) {
        counter->mutex.wait();
        int64_t seen = counter->value;  // a separate read and write race without the lock
        counter->value = seen + 1;
        counter->mutex.release();
    }
    return 0;
}

}  // namespace

TEST(Thread, MutexSerialisesContendedIncrements) {
    counter_t counter;
    std::vector<thread_handle_t> threads;
    // Six workers of 20000 increments each reach 120000 only if no read-then-write pair
    // interleaves with another.
    for (int i = 0; i < 6; ++i) threads.push_back(create_thread(count_under_mutex, &counter));
    for (thread_handle_t thread : threads) {
        ASSERT_NE(thread, nullptr);
        join_thread(thread);
        close_thread(thread);
    }
    EXPECT_EQ(counter.value, 6 * 20000);
}

TEST(Thread, MutexIsRecursiveForItsOwner) {
    counter_t counter;
    // The owner takes the lock twice and must release it twice. After only one release, the worker
    // below would block in wait and join_thread would never return.
    counter.mutex.wait();
    counter.mutex.wait();
    counter.mutex.release();
    counter.mutex.release();
    // Fully released: another thread gets through.
    thread_handle_t thread = create_thread(count_under_mutex, &counter);
    join_thread(thread);
    close_thread(thread);
    EXPECT_EQ(counter.value, 20000);
}

TEST(Thread, JoinWaitsForTheEntryAndToleratesNullAndRepeats) {
    std::atomic<int> value{0};
    thread_handle_t thread = create_thread(
        [](void* argument) -> uintptr_t {
            // The delay makes the join really wait: 42 is seen only if join_thread returned after
            // the entry finished.
            sleep_ms(20);
            static_cast<std::atomic<int>*>(argument)->store(42);
            return 1;
        },
        &value);
    ASSERT_NE(thread, nullptr);
    join_thread(thread);
    EXPECT_EQ(value.load(), 42);
    // The thread is no longer joinable after the first join, so this join returns at once.
    join_thread(thread);
    join_thread(nullptr);
    close_thread(thread);
    close_thread(nullptr);
}

TEST(Thread, ClosingARunningThreadLetsItFinish) {
    // These are static because the entry must convert to a plain function pointer, which allows no
    // captures.
    static std::atomic<bool> go{false};
    static std::atomic<bool> finished{false};
    thread_handle_t thread = create_thread(
        [](void*) -> uintptr_t {
            while (!go.load()) sleep_ms(1);
            finished.store(true);
            return 0;
        },
        nullptr);
    ASSERT_NE(thread, nullptr);
    // The handle is freed while the thread still spins on go; the detached thread goes on and sets
    // finished on its own.
    close_thread(thread);
    go.store(true);
    EXPECT_TRUE(poll_until([] { return finished.load(); }));
}

TEST(Thread, SleepCountsMilliseconds) {
    auto before = std::chrono::steady_clock::now();
    sleep_ms(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

// Every index in exactly one share, shares consecutive and numbered from 0,
// as many as asked for but never more than there are indices.
TEST(Thread, RunSharesCoversEveryIndexOnce) {
    const struct {
        int32_t total, shares, expected_shares;
    } cases[] = {{10, 3, 3}, {5, 8, 5}, {1000, 1, 1}, {7, 0, 1}, {100, 200, 64}, {0, 4, 0}};
    for (const auto& c : cases) {
        std::vector<std::atomic<int32_t>> seen(size_t(c.total));
        // There is one slot per possible share, up to most_shares.
        std::vector<std::atomic<int32_t>> firsts(64), ends(64);
        for (auto& f : firsts) f = -1;
        std::atomic<int32_t> shares{0};
        run_shares(c.total, c.shares, [&](int32_t first, int32_t end, int32_t share) {
            ++shares;
            firsts[size_t(share)] = first;
            ends[size_t(share)] = end;
            for (int32_t i = first; i < end; ++i) ++seen[size_t(i)];
        });
        EXPECT_EQ(shares, c.expected_shares) << c.total << " over " << c.shares;
        for (int32_t i = 0; i < c.total; ++i) EXPECT_EQ(seen[size_t(i)], 1) << i;
        // Each share must start exactly where the one before it ended.
        for (int32_t k = 1; k < c.expected_shares; ++k) EXPECT_EQ(firsts[size_t(k)], ends[size_t(k - 1)]) << k;
    }
}
