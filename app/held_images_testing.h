#pragma once
// Test support: the frame-buffer host's image lock held on a thread of the
// test's, as a develop, a sync or a save holds it, so that work needing the
// image waits there for as long as the test needs.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/context.h"
#include "testing/hang_guard.h"
#include "testing/held_lock.h"

// The image lock as a lock held_lock_c can take.
class image_lock_c {
public:
    explicit image_lock_c(lx_context_c& host) : host(host) {}
    void lock() { held = host.lock_images(); }
    void unlock() { held.unlock(); }

private:
    lx_context_c& host;
    std::unique_lock<std::mutex> held;
};

// Returns once the image is held; release (or the end of scope) lets it go.
class held_images_c {
public:
    explicit held_images_c(lx_context_c& host) : image(host), held(image) {}
    void release() { held.release(); }

private:
    image_lock_c image;
    held_lock_c<image_lock_c> held;
};

// Gives a command, as the window thread would, on a thread of its own while
// the image is held: true when it returned. A command that waits for the
// image makes this false once the hang guard's time is up, the image then
// let go so that the command ends, instead of hanging the test.
inline bool returns_while_held(held_images_c& held, const std::function<void()>& command) {
    std::mutex m;
    std::condition_variable changed;
    bool returned = false;
    std::thread window([&] {
        command();
        std::lock_guard<std::mutex> lock(m);
        returned = true;
        changed.notify_all();
    });
    bool in_time = false;
    {
        std::unique_lock<std::mutex> lock(m);
        in_time = changed.wait_for(lock, hang_guard_left(), [&] { return returned; });
    }
    if (!in_time) held.release();
    window.join();
    return in_time;
}
