#include "foundation/background_job.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

// What the work's thread shares with the job: it outlives the job when the
// work is left running.
struct background_job_c::run_t {
    work_t work;
    progress_c progress;
    std::function<void()> ended;
    std::mutex mutex;
    std::condition_variable returned_signal;
    std::atomic<bool> returned{false};
    bool told = true;  // under the mutex: false once the work is left
};

background_job_c::background_job_c(std::function<void()> on_ended) : ended(std::move(on_ended)) {}

background_job_c::~background_job_c() {
    if (current) current->progress.cancel();
    join_thread(thread);
    close_thread(thread);
}

bool background_job_c::start(const char* label, work_t work, completion_t completion) {
    if (running) return false;
    auto run_state = std::make_shared<run_t>();
    run_state->work = std::move(work);
    run_state->ended = ended;
    // The thread's own share, freed by the thread as it ends.
    auto* share = new std::shared_ptr<run_t>(run_state);
    thread = create_thread(run, share);
    if (!thread) {
        delete share;
        return false;
    }
    current = std::move(run_state);
    job_label.set(label ? label : "");
    job_completion = std::move(completion);
    running = true;
    return true;
}

uintptr_t background_job_c::run(void* argument) {
    const std::unique_ptr<std::shared_ptr<run_t>> share(static_cast<std::shared_ptr<run_t>*>(argument));
    run_t& run_state = **share;
    run_state.work(run_state.progress);
    std::lock_guard<std::mutex> lock(run_state.mutex);
    // Left work's captures go with its end: nobody finishes it.
    if (!run_state.told) run_state.work = nullptr;
    run_state.returned.store(true, std::memory_order_release);
    run_state.returned_signal.notify_all();
    if (run_state.told && run_state.ended) run_state.ended();
    return 0;
}

bool background_job_c::work_ended() const {
    return current && current->returned.load(std::memory_order_acquire);
}

const progress_c& background_job_c::progress() const { return current ? current->progress : idle_progress; }

void background_job_c::finish() {
    if (!running || !work_ended()) return;
    join_thread(thread);
    close_thread(thread);
    thread = nullptr;
    // Its captures go here; its progress stays readable until the next job.
    current->work = nullptr;
    // Cleared before it runs: the completion may start the next job.
    running = false;
    job_label.set("");
    const completion_t completion = std::move(job_completion);
    job_completion = nullptr;
    if (completion) completion();
}

void background_job_c::wait() {
    if (!running) return;
    join_thread(thread);
    finish();
}

bool background_job_c::wait_for(int32_t limit_ms) {
    if (!running) return true;
    {
        std::unique_lock<std::mutex> lock(current->mutex);
        current->returned_signal.wait_for(lock, std::chrono::milliseconds(std::max(limit_ms, 0)),
                                          [this] { return current->returned.load(std::memory_order_acquire); });
    }
    finish();
    return !running;
}

void background_job_c::cancel() {
    if (running) current->progress.cancel();
}

bool background_job_c::cancelled() const { return running && current->progress.cancelled(); }

void background_job_c::leave() {
    if (!running) return;
    {
        std::lock_guard<std::mutex> lock(current->mutex);
        current->told = false;
    }
    close_thread(thread);
    thread = nullptr;
    left.push_back(std::move(current));
    // Only work still running is kept, with what it captured.
    std::erase_if(left, [](const std::shared_ptr<run_t>& run_state) {
        return run_state->returned.load(std::memory_order_acquire);
    });
    running = false;
    job_label.set("");
    job_completion = nullptr;
}

bool background_job_c::left_running() const {
    return std::any_of(left.begin(), left.end(),
                       [](const std::shared_ptr<run_t>& run_state) { return !run_state->returned.load(std::memory_order_acquire); });
}
