#include "foundation/background_job.h"

#include <utility>

background_job_c::background_job_c(std::function<void()> on_ended) : ended(std::move(on_ended)) {}

background_job_c::~background_job_c() {
    join_thread(thread);
    close_thread(thread);
}

bool background_job_c::start(const char* label, work_t work, completion_t completion) {
    if (running) return false;
    job_label.set(label ? label : "");
    job_work = std::move(work);
    job_completion = std::move(completion);
    job_progress.begin(0);
    ended_flag.store(false, std::memory_order_relaxed);
    thread = create_thread(run, this);
    if (!thread) {
        job_work = nullptr;
        job_completion = nullptr;
        job_label.set("");
        return false;
    }
    running = true;
    return true;
}

uintptr_t background_job_c::run(void* argument) {
    auto& job = *static_cast<background_job_c*>(argument);
    job.job_work(job.job_progress);
    job.ended_flag.store(true, std::memory_order_release);
    if (job.ended) job.ended();
    return 0;
}

void background_job_c::finish() {
    if (!running || !work_ended()) return;
    join_thread(thread);
    close_thread(thread);
    thread = nullptr;
    job_work = nullptr;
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
