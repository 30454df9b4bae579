#pragma once
// One thread that runs the newest of the jobs handed to it, for pictures
// that a window shows once they are ready. A job handed in while another
// runs tells that one to stop early and runs after it; one still waiting
// when a newer comes is dropped unrun. Jobs run one at a time, in the order
// they were handed in.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "foundation/thread.h"

class superseding_worker_c {
public:
    // superseded turns true when a newer job, a cancel or the end wants the
    // thread: the job then returns as soon as it can.
    using job_t = std::function<void(const std::atomic<bool>& superseded)>;

    superseding_worker_c() = default;
    superseding_worker_c(const superseding_worker_c&) = delete;
    superseding_worker_c& operator=(const superseding_worker_c&) = delete;
    ~superseding_worker_c() { stop(); }

    // Hands the thread a job in place of the one waiting, starting the
    // thread first if none runs; false, with nothing run, when no thread
    // can be started.
    bool submit(job_t job);
    // Drops the waiting job and tells the running one to stop; returns at
    // once.
    void cancel();
    // Cancels, then waits until the thread has ended. A later submit starts
    // another.
    void stop();
    // While held the thread starts no job (one running goes on), so that a
    // caller can see what happens before a job has run.
    void hold(bool on);
    // True while a job waits or runs.
    bool busy();
    // Waits until no job waits or runs, at most `milliseconds`; true when
    // none does. A held worker with a waiting job stays busy.
    bool wait_idle(int32_t milliseconds);

private:
    static uintptr_t serve(void* worker);
    void take_jobs();

    std::mutex lock;
    std::condition_variable changed;  // a job handed in or done, a hold lifted, the end
    job_t waiting;                    // under lock, like the flags below
    bool running = false, held = false, quitting = false;
    std::atomic<bool> superseded{false};  // of the running job
    thread_handle_t thread = nullptr;     // the submitting thread's
};
