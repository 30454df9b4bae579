/*
 * Passes on only the newest request's pictures: request numbers each call under the lock and wraps
 * the job so that each stage it hands over carries that number, and take moves the kept picture
 * out once.
 */
#include "foundation/picture_worker.h"

#include <utility>

bool picture_worker_c::request(job_t job) {
    uint64_t made;
    {
        std::lock_guard<std::mutex> guard(lock);
        made = ++requests;
        fresh = false;
    }
    const superseding_worker_c::job_t run = [this, job = std::move(job), made](const std::atomic<bool>& superseded) {
        job([this, made](const img_c& picture) { hand_over(picture, made); }, superseded);
    };
    // If submit refuses, the job runs here with a flag that is never set.
    if (worker.submit(run)) return true;
    const std::atomic<bool> never{false};
    run(never);
    return false;
}

void picture_worker_c::hand_over(const img_c& picture, uint64_t made) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // A picture whose number is below requests, because a later request or a cancel raised it,
        // is dropped; ready is called only after the lock is released.
        if (made != requests || !newest.copy(picture)) return;
        fresh = true;
    }
    if (ready) ready();
}

void picture_worker_c::cancel() {
    {
        std::lock_guard<std::mutex> guard(lock);
        ++requests;
        fresh = false;
    }
    worker.cancel();
}

void picture_worker_c::stop() {
    cancel();
    worker.stop();
}

bool picture_worker_c::take(img_c& out) {
    std::lock_guard<std::mutex> guard(lock);
    if (!fresh) return false;
    fresh = false;
    out = std::move(newest);
    return true;
}

bool picture_worker_c::pending() {
    std::lock_guard<std::mutex> guard(lock);
    return fresh;
}
