#pragma once
// Test support: a lock held on a thread of its own, so that the thread
// under test stops where it next takes that lock, as a long step of its own
// would stop it, for as long as the test needs.

#include <condition_variable>
#include <mutex>
#include <thread>

template <class Mutex>
class held_lock_c {
public:
    // Returns once the lock is held.
    explicit held_lock_c(Mutex& lock) {
        thread = std::thread([this, &lock] {
            std::lock_guard<Mutex> held(lock);
            std::unique_lock<std::mutex> hold(m);
            holding = true;
            changed.notify_all();
            changed.wait(hold, [&] { return released; });
        });
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [&] { return holding; });
    }
    ~held_lock_c() { release(); }
    held_lock_c(const held_lock_c&) = delete;
    held_lock_c& operator=(const held_lock_c&) = delete;

    // Lets the lock go and waits for its thread; again does nothing. From
    // one thread at a time.
    void release() {
        {
            std::lock_guard<std::mutex> hold(m);
            released = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    std::mutex m;
    std::condition_variable changed;
    bool holding = false, released = false;
    std::thread thread;
};
