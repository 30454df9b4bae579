#pragma once
// Work that a window's thread hands to a thread of its own so that the
// window keeps answering: one job at a time, with a label and progress
// that the owner shows meanwhile. The owner is the thread that starts
// jobs; it alone calls start, finish, wait, busy and label. The work tells
// the owner that it has returned through `ended` (a window posts itself a
// message there), and the owner's finish then joins the thread and runs
// the job's completion on the owner's thread, where the work's results
// are taken.

#include <atomic>
#include <functional>

#include "foundation/progress.h"
#include "foundation/str.h"
#include "foundation/thread.h"

class background_job_c {
public:
    using work_t = std::function<void(progress_c& progress)>;
    using completion_t = std::function<void()>;

    // ended is called on the work's thread as its last act; it may be
    // empty (the owner then finds the end with wait).
    explicit background_job_c(std::function<void()> ended = {});
    background_job_c(const background_job_c&) = delete;
    background_job_c& operator=(const background_job_c&) = delete;
    // Waits for work still running; its completion does not run.
    ~background_job_c();

    // Starts the work on a thread of its own with the progress begun at
    // an unknown total. False, running nothing, while another job is busy
    // or when no thread can be started.
    bool start(const char* label, work_t work, completion_t completion);
    // From start until the completion has run.
    bool busy() const { return running; }
    // The work has returned; any thread.
    bool work_ended() const { return ended_flag.load(std::memory_order_acquire); }
    // When the work has returned: joins its thread, then runs the
    // completion. Nothing otherwise, so a late or repeated message does no
    // harm.
    void finish();
    // Waits until the work has returned, then finish.
    void wait();

    // The running job's label (empty when none runs) and its progress.
    const char* label() const { return job_label.c_str(); }
    const progress_c& progress() const { return job_progress; }

private:
    static uintptr_t run(void* job);

    std::function<void()> ended;
    bool running = false;
    std::atomic<bool> ended_flag{false};
    str_c job_label;
    work_t job_work;  // the work's thread's while it runs
    completion_t job_completion;
    progress_c job_progress;
    thread_handle_t thread = nullptr;
};
