/*
 * Wraps std::thread behind an opaque heap handle, splits an index range over several threads, and
 * sleeps. create_thread starts the entry at once and returns null when the system refuses a
 * thread. join_thread waits for it, and close_thread frees the handle, detaching a thread that was
 * never joined, so callers join and then close. run_shares uses share_start to cut the range,
 * starts every share but the first on a thread of its own, runs share 0 on the caller, and then
 * joins and closes each helper.
 */
#include "foundation/thread.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

struct thread_s {
    std::thread thread;
};

thread_handle_t create_thread(thread_entry_t entry, void* argument) {
    auto* handle = new thread_s;
    try {
        // The entry's uintptr_t result is dropped. A std::system_error from the constructor frees
        // the half-built handle and yields null.
        handle->thread = std::thread([entry, argument] { entry(argument); });
    } catch (const std::system_error&) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void join_thread(thread_handle_t thread) {
    if (thread && thread->thread.joinable()) thread->thread.join();
}

void close_thread(thread_handle_t thread) {
    if (!thread) return;
    // Destroying a std::thread that is still joinable calls std::terminate, so an unjoined thread
    // is detached before the delete.
    if (thread->thread.joinable()) thread->thread.detach();
    delete thread;
}

// Examples: total 5, shares 8 gives 5; total 7, shares 0 gives 1; total 100, shares 200 gives 64.
int32_t share_count(int32_t total, int32_t shares) { return std::clamp(std::min(shares, total), 1, most_shares); }

void run_shares(int32_t total, int32_t shares, const std::function<void(int32_t, int32_t, int32_t)>& part) {
    // With no indices, part is never called and no thread is started.
    if (total <= 0) return;
    const int32_t count = share_count(total, shares);
    struct share_t {
        const std::function<void(int32_t, int32_t, int32_t)>* part;
        int32_t first, end, index;
    };
    const auto run = [](void* argument) -> uintptr_t {
        const share_t& share = *static_cast<const share_t*>(argument);
        (*share.part)(share.first, share.end, share.index);
        return 0;
    };
    // The threads read their share_t through a pointer into this stack array, so the function must
    // not return before the join loop below has waited for all of them. Handles that failed stay
    // null, and join_thread and close_thread return at once on null.
    share_t list[most_shares];
    thread_handle_t threads[most_shares] = {};
    for (int32_t k = 0; k < count; ++k) {
        // For total 10 and count 3, the starts are 0, 3, 6 and 10, which gives the ranges [0,3),
        // [3,6) and [6,10).
        list[k] = {&part, share_start(total, k, count), share_start(total, k + 1, count), k};
        if (k == 0) continue;
        threads[k] = create_thread(run, &list[k]);
        // A share whose thread cannot start runs here on the caller before the later shares are
        // started.
        if (!threads[k]) run(&list[k]);
    }
    // Share 0 runs only after every helper has been started, so the caller works alongside them.
    run(&list[0]);
    for (int32_t k = 1; k < count; ++k) {
        join_thread(threads[k]);
        close_thread(threads[k]);
    }
}

// A negative count also yields instead of sleeping.
void sleep_ms(int32_t milliseconds) {
    // Zero gives up the rest of the time slice, as the system sleep does.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}
