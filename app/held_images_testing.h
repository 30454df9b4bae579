#pragma once
// Test support: the frame-buffer host's image lock held on a thread of the
// test's, as a develop, a sync or a save holds it, so that work needing the
// image waits there for as long as the test needs.

#include <mutex>

#include "app/context.h"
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
