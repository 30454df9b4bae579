#pragma once
// Work that a window's thread hands to a thread of its own so that the
// window keeps answering: one job at a time, with a label and progress
// that the owner shows meanwhile. The owner is the thread that starts
// jobs; it alone calls every operation here.
// The work tells the owner that it has returned through `ended` (a window
// posts itself a message there), and the owner's finish then joins the
// thread and runs the job's completion on the owner's thread, where the
// work's results are taken. The owner may ask the work to give up
// (cancel), and may leave work that does not return to run on by itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    // Asks work still running to give up and waits for it (not for work
    // left running); its completion does not run.
    ~background_job_c();

    // Starts the work on a thread of its own with the progress begun at
    // an unknown total. False, running nothing, while another job is busy
    // or when no thread can be started.
    bool start(const char* label, work_t work, completion_t completion);
    // From start until the completion has run (or the work was left).
    bool busy() const { return running; }
    // The work has returned.
    bool work_ended() const;
    // When the work has returned: joins its thread, then runs the
    // completion. Nothing otherwise, so a late or repeated message does no
    // harm.
    void finish();
    // Waits until the work has returned, then finish.
    void wait();
    // Waits at most limit_ms for the work to return, then finish; true
    // when no job is busy any more.
    bool wait_for(int32_t limit_ms);

    // Asks the running work to give up: its progress says so from now on
    // (progress_c::cancelled). The job goes on until the work returns; its
    // completion runs as ever.
    void cancel();
    bool cancelled() const;
    // Lets the running work go on by itself: nothing waits for it, its
    // completion never runs and its end is told to nobody; the job is free
    // at once. Whatever the work uses must outlive it.
    void leave();
    // Some work left running has not returned yet.
    bool left_running() const;

    // The running job's label (empty when none runs) and its progress (the
    // last job's once it has finished, until the next starts).
    const char* label() const { return job_label.c_str(); }
    const progress_c& progress() const;

private:
    struct run_t;
    static uintptr_t run(void* job);

    std::function<void()> ended;
    bool running = false;
    str_c job_label;
    completion_t job_completion;
    // The running work's, shared with its thread, which may outlive the job
    // when left.
    std::shared_ptr<run_t> current;
    std::vector<std::shared_ptr<run_t>> left;
    thread_handle_t thread = nullptr;
    progress_c idle_progress;
};
