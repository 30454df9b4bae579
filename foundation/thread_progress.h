#pragma once
// A progress that the threads of one piece of work count together: their
// counts reach it one at a time, so a progress made for one working thread
// (a stage's share of a whole, a window's) can follow work spread over many.

#include <cstdint>
#include <mutex>

#include "foundation/progress.h"

class thread_progress_c {
public:
    // progress may be null: nothing is counted and nothing cancels.
    explicit thread_progress_c(progress_c* progress) : progress(progress) {}
    thread_progress_c(const thread_progress_c&) = delete;
    thread_progress_c& operator=(const thread_progress_c&) = delete;

    void begin(int64_t whole) {
        if (!progress) return;
        std::lock_guard<std::mutex> lock(mutex);
        progress->begin(whole);
    }
    void add(int64_t amount) {
        if (!progress) return;
        std::lock_guard<std::mutex> lock(mutex);
        progress->add(amount);
    }
    bool cancelled() const { return progress_cancelled(progress); }

private:
    progress_c* progress;
    std::mutex mutex;
};
