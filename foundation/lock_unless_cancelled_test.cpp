#include "foundation/lock_unless_cancelled.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/progress.h"
#include "testing/hang_guard.h"
#include "testing/held_lock.h"

namespace {

// The wait on a thread of its own, so that the test can hold the lock and
// cancel meanwhile.
class waiter_c {
public:
    waiter_c(std::mutex& lock, const progress_c* progress)
        : thread([this, &lock, progress] {
              std::unique_lock<std::mutex> held = lock_unless_cancelled(lock, progress);
              std::lock_guard<std::mutex> guard(m);
              owned = held.owns_lock();
              returned = true;
              changed.notify_all();
          }) {}
    ~waiter_c() { thread.join(); }

    // Whether the wait returned within the hang guard.
    bool returned_in_time() {
        std::unique_lock<std::mutex> guard(m);
        return changed.wait_for(guard, hang_guard_left(), [this] { return returned; });
    }
    bool took_it() {
        std::lock_guard<std::mutex> guard(m);
        return owned;
    }

private:
    std::mutex m;
    std::condition_variable changed;
    bool returned = false, owned = false;
    std::thread thread;
};

TEST(LockUnlessCancelled, takes_a_free_lock_and_one_let_go) {
    std::mutex lock;
    progress_c progress;
    EXPECT_TRUE(lock_unless_cancelled(lock, nullptr).owns_lock());
    EXPECT_TRUE(lock_unless_cancelled(lock, &progress).owns_lock());
    held_lock_c<std::mutex> held(lock);
    waiter_c waiter(lock, &progress);
    held.release();
    ASSERT_TRUE(waiter.returned_in_time());
    EXPECT_TRUE(waiter.took_it());
}

// A cancel, asked before the wait or during it, ends the wait without the
// lock, which its holder keeps meanwhile.
TEST(LockUnlessCancelled, a_cancel_ends_the_wait_without_the_lock) {
    std::mutex lock;
    progress_c before;
    before.cancel();
    EXPECT_FALSE(lock_unless_cancelled(lock, &before).owns_lock()) << "a free lock";

    held_lock_c<std::mutex> held(lock);
    progress_c during;
    waiter_c waiter(lock, &during);
    during.cancel();
    const bool in_time = waiter.returned_in_time();
    held.release();  // a wait that did not hear the cancel ends here
    EXPECT_TRUE(in_time) << "the wait went on until the lock was let go";
    EXPECT_FALSE(waiter.took_it());
}

}  // namespace
