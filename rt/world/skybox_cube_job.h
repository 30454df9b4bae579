#pragma once
// Sky box cubes made off the frame loop and kept per picture.
//
// A job makes one cube on a thread of its own from a copy of the map's
// values, so the engine thread never waits on a prefilter: it polls done()
// and then takes the result. Deleting a job stops its work (between rows)
// and waits for its thread, so nothing of a job outlives its owner.
//
// The cache keeps the finished cubes of the last few keys for every sky
// box of the process: a rebuild of the same picture, or of a scene loaded
// again, uploads the kept cube instead of making it anew.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/thread.h"
#include "rt/world/skybox_cube.h"

class lvx_map_c;

// Makes the cube of a map, as skybox_cube_make.
using skybox_cube_maker_t = std::function<bool(lvx_map_c& map, img_c& cube, std::string& why, const std::atomic<bool>* stop)>;

class skybox_cube_job_c {
public:
    // Starts maker on map at once; on the calling thread, before this
    // returns, when no thread can be started.
    skybox_cube_job_c(skybox_cube_key_t key, std::unique_ptr<lvx_map_c> map, skybox_cube_maker_t maker);
    skybox_cube_job_c(const skybox_cube_job_c&) = delete;
    skybox_cube_job_c& operator=(const skybox_cube_job_c&) = delete;
    ~skybox_cube_job_c();

    // True once the result below is written; it is read only after that.
    bool done() const { return finished.load(std::memory_order_acquire); }

    const skybox_cube_key_t key;
    bool made = false;
    img_c cube;       // RGBA32F with its levels when made
    std::string why;  // why not, otherwise

private:
    static uintptr_t run(void* job);

    std::unique_ptr<lvx_map_c> map;
    skybox_cube_maker_t maker;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    thread_handle_t thread = nullptr;
};

class skybox_cube_cache_c {
public:
    // Keeps the cubes of at most `capacity` keys, the least recently used
    // dropped first.
    explicit skybox_cube_cache_c(size_t capacity) : capacity(capacity) {}

    // The kept cube of key (now the most recent), or null.
    std::shared_ptr<const img_c> find(const skybox_cube_key_t& key);
    void keep(const skybox_cube_key_t& key, std::shared_ptr<const img_c> cube);

private:
    std::mutex lock;
    size_t capacity;
    std::list<std::pair<skybox_cube_key_t, std::shared_ptr<const img_c>>> entries;  // most recent first
};

// The process's cache, of two cubes: at most 66 MB.
skybox_cube_cache_c& skybox_cube_cache();
