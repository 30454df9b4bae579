/*
 * Implements superseding_worker_c with one mutex over the waiting job and the running, held and
 * quitting flags, and a condition variable announcing each change. take_jobs on the thread takes
 * the waiting job, runs it without the lock, then marks it done. superseded is raised under the
 * lock by submit, cancel and stop, and cleared just before each job starts.
 */
#include "foundation/superseding_worker.h"

#include <chrono>
#include <utility>

bool superseding_worker_c::submit(job_t job) {
    job_t dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!thread) {
            thread = create_thread(serve, this);
            if (!thread) return false;
        }
        dropped = std::exchange(waiting, std::move(job));
        if (running) superseded.store(true, std::memory_order_relaxed);
    }
    changed.notify_all();
    return true;  // what the dropped job held goes here, outside the lock
}

void superseding_worker_c::cancel() {
    job_t dropped;
    std::lock_guard<std::mutex> guard(lock);
    // dropped is declared before the guard, so the job it holds is destroyed after the lock is
    // released.
    dropped = std::exchange(waiting, nullptr);
    if (running) superseded.store(true, std::memory_order_relaxed);
}

void superseding_worker_c::stop() {
    job_t dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!thread) return;
        dropped = std::exchange(waiting, nullptr);
        quitting = true;
        superseded.store(true, std::memory_order_relaxed);
    }
    changed.notify_all();
    // Joined outside the lock, since the thread needs the lock to see quitting and return.
    join_thread(thread);
    close_thread(thread);
    std::lock_guard<std::mutex> guard(lock);
    thread = nullptr;
    // Cleared so that the thread a later submit starts does not quit at once.
    quitting = false;
}

void superseding_worker_c::hold(bool on) {
    {
        std::lock_guard<std::mutex> guard(lock);
        held = on;
    }
    changed.notify_all();
}

bool superseding_worker_c::busy() {
    std::lock_guard<std::mutex> guard(lock);
    return running || waiting;
}

bool superseding_worker_c::wait_idle(int32_t milliseconds) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return !running && !waiting; });
}

uintptr_t superseding_worker_c::serve(void* worker) {
    static_cast<superseding_worker_c*>(worker)->take_jobs();
    return 0;
}

void superseding_worker_c::take_jobs() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return quitting || (waiting && !held); });
        if (quitting) return;
        job_t job = std::exchange(waiting, nullptr);
        // Cleared under the lock before running is set, so a signal meant for the previous job
        // cannot stop this one.
        superseded.store(false, std::memory_order_relaxed);
        running = true;
        guard.unlock();
        job(superseded);
        job = nullptr;  // what it held goes before the next one starts
        guard.lock();
        running = false;
        changed.notify_all();
    }
}
