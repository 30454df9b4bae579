#pragma once
// The lock type and thread wrapper every thread of the system starts through.

#include <cstdint>
#include <functional>
#include <mutex>

// Recursive like the system mutexes it stands for: the owning thread may
// wait again and must release once per wait.
class mutex_c {
public:
    mutex_c() = default;
    mutex_c(const mutex_c&) = delete;
    mutex_c& operator=(const mutex_c&) = delete;
    virtual ~mutex_c() = default;

    void wait() { lock.lock(); }
    void release() { lock.unlock(); }

private:
    std::recursive_mutex lock;
};

using thread_entry_t = uintptr_t (*)(void* argument);
struct thread_s;
using thread_handle_t = thread_s*;

// Starts entry(argument) at once; null when the system cannot start it.
thread_handle_t create_thread(thread_entry_t entry, void* argument);
// Waits until the thread has ended. Null returns at once, and so does a
// thread already joined. The handle stays valid.
void join_thread(thread_handle_t thread);
// Frees the handle; a thread still running goes on without it.
void close_thread(thread_handle_t thread);

// How run_shares splits 0 .. total - 1 into `shares` consecutive ranges of
// nearly equal size: at least 1 and at most most_shares of them, never more
// than total; share k of count starts at share_start(total, k, count), and
// share_start(total, count, count) is total.
constexpr int32_t most_shares = 64;
int32_t share_count(int32_t total, int32_t shares);
inline int32_t share_start(int32_t total, int32_t k, int32_t count) { return int32_t(int64_t{total} * k / count); }

// Splits 0 .. total - 1 into share_count(total, shares) ranges and calls
// part(first, end, share) for each, share 0 on the calling thread and every
// other on a thread of its own (on the caller's when none can be started);
// returns when all are done.
void run_shares(int32_t total, int32_t shares, const std::function<void(int32_t, int32_t, int32_t)>& part);

// Suspends the calling thread for that many milliseconds. Not named usleep:
// unistd.h declares a microsecond usleep on both Linux and mingw, and an
// unsigned argument would silently pick that one.
void sleep_ms(int32_t milliseconds);
