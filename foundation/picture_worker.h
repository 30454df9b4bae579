#pragma once
// Pictures for a window made on a worker thread. Each request hands the
// worker a job that draws from data of its own (copied on the requesting
// thread) and hands over each stage it finishes (a quick picture, then
// the full one). A newer request supersedes the one being made: no picture
// of it can be taken after the newer request returns. Each handed-over
// picture is announced to `ready` on the worker's thread (which only passes
// the word on, e.g. by posting a message); the requesting thread then takes
// the newest.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/superseding_worker.h"

class picture_worker_c {
public:
    using hand_over_t = std::function<void(const img_c& picture)>;
    // Draws, handing over each finished stage; returns early once
    // superseded turns true.
    using job_t = std::function<void(const hand_over_t& hand_over, const std::atomic<bool>& superseded)>;

    explicit picture_worker_c(std::function<void()> ready) : ready(std::move(ready)) {}
    // Stops the picture being made and waits for the worker to end.
    ~picture_worker_c() { stop(); }

    // Hands the job to the worker; when no thread can be started it runs
    // here, before this returns, and the answer is false.
    bool request(job_t job);
    // No picture of an earlier request can be taken any more.
    void cancel();
    // Cancels and waits for the worker to end; a later request starts it
    // again.
    void stop();
    // Moves the newest picture handed over since the last take into out;
    // false when there is none.
    bool take(img_c& out);
    // True while a picture waits to be taken.
    bool pending();

    // Holding it lets a caller see what happens before a picture is made.
    superseding_worker_c worker;

private:
    // Keeps the picture of request `made` unless a later one came.
    void hand_over(const img_c& picture, uint64_t made);

    std::function<void()> ready;
    std::mutex lock;
    uint64_t requests = 0;  // under lock, with the two below
    img_c newest;
    bool fresh = false;
};
