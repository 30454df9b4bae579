#pragma once
// Sky box cubes made off the frame loop and kept per picture.
//
// A job makes one cube on a thread of its own from a copy of the map's
// values, so the engine thread never waits on a prefilter: it polls done()
// and then takes the result. Deleting a job tells its making to stop and
// never waits for it: a making still under way owns what it works on and
// frees it on its own thread when it ends.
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
    bool done() const { return work->finished.load(std::memory_order_acquire); }
    bool made() const { return work->made; }
    img_c& cube() { return work->cube; }  // RGBA32F with its levels when made
    const std::string& why() const { return work->why; }  // why not, otherwise

    const skybox_cube_key_t key;

private:
    // Shared by the job and its thread; the last of the two frees it.
    struct work_t {
        std::unique_ptr<lvx_map_c> map;
        skybox_cube_maker_t maker;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        bool made = false;
        img_c cube;
        std::string why;
    };
    static uintptr_t run(void* work);

    std::shared_ptr<work_t> work;
    thread_handle_t thread = nullptr;
};

// Bytes of an RGBA32F cube of first level size with its full mip chain.
constexpr size_t skybox_cube_bytes(int32_t size) {
    size_t texels = 0;
    for (size_t n = size_t(size); n > 0; n /= 2) texels += 6 * n * n;
    return texels * 4 * sizeof(float);
}

class skybox_cube_cache_c {
public:
    // Keeps cubes of at most `capacity` bytes together, the least recently
    // used dropped first; a cube larger than that alone is not kept.
    explicit skybox_cube_cache_c(size_t capacity) : capacity(capacity) {}

    // The kept cube of key (now the most recent), or null.
    std::shared_ptr<const img_c> find(const skybox_cube_key_t& key);
    void keep(const skybox_cube_key_t& key, std::shared_ptr<const img_c> cube);
    // Bytes of the cubes kept now.
    size_t held();

private:
    struct entry_t {
        skybox_cube_key_t key;
        std::shared_ptr<const img_c> cube;
        size_t bytes;
    };
    std::mutex lock;
    size_t capacity;
    size_t bytes = 0;
    std::list<entry_t> entries;  // most recent first
};

// The process's cache: two cubes of the largest size a picture is
// prefiltered at (skybox_cube_max_size), 64 MiB; a larger environment file
// is made anew for each build that needs it.
skybox_cube_cache_c& skybox_cube_cache();
