#pragma once
// Sky box cubes made off the frame loop and kept per picture.
//
// A job makes one cube on a thread of its own from a copy of the map's
// values, so the engine thread never waits on a prefilter: it polls done()
// and then takes the result. Deleting a job tells its making to stop and
// never waits for it: a making still under way owns what it works on and
// frees it on its own thread when it ends.
//
// Makings are bounded for the whole process (skybox_cube_makings): a job
// starts only while fewer than the bound run, dropped ones included, and
// gives its place back when its making ends; so memory for prefiltering
// stays bounded however quickly pictures change.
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
using skybox_cube_maker_t =
    std::function<SKYBOX_CUBE_OUTCOME(lvx_map_c& map, img_c& cube, std::string& why, const std::atomic<bool>* stop)>;

// The places for makings in the process: how many may run at once.
class skybox_cube_makings_c {
public:
    explicit skybox_cube_makings_c(int32_t bound) : bound(bound) {}
    // Takes a place; false when all are taken.
    bool take();
    void give_back();
    int32_t running();
    // For tests: another bound, returning the one before.
    int32_t set_bound(int32_t places);

private:
    std::mutex lock;
    int32_t bound;
    int32_t taken = 0;
};
// Two: one picture's making and the one superseding it elsewhere, at most
// two panoramas and cubes of skybox_cube_max_size in memory.
skybox_cube_makings_c& skybox_cube_makings();

class skybox_cube_job_c {
public:
    // Starts maker on map when the process has a place for a making (on the
    // calling thread, before this returns, when no thread can be started);
    // null, map left as it was, when all places are taken.
    static std::unique_ptr<skybox_cube_job_c> try_start(const skybox_cube_key_t& key,
                                                        std::unique_ptr<lvx_map_c>& map,
                                                        const skybox_cube_maker_t& maker);
    skybox_cube_job_c(const skybox_cube_job_c&) = delete;
    skybox_cube_job_c& operator=(const skybox_cube_job_c&) = delete;
    // Tells the making to stop, never waiting.
    ~skybox_cube_job_c();

    // Tells the making to stop; it ends on its own thread, done() then.
    void stop() { work->stop.store(true, std::memory_order_relaxed); }
    bool stopping() const { return work->stop.load(std::memory_order_relaxed); }
    // True once the result below is written; it is read only after that.
    bool done() const { return work->finished.load(std::memory_order_acquire); }
    SKYBOX_CUBE_OUTCOME outcome() const { return work->outcome; }
    bool made() const { return work->outcome == SKYBOX_CUBE_MADE; }
    img_c& cube() { return work->cube; }  // RGBA32F with its levels when made
    const std::string& why() const { return work->why; }  // why not, otherwise

    const skybox_cube_key_t key;

private:
    skybox_cube_job_c(const skybox_cube_key_t& key, std::unique_ptr<lvx_map_c> map, skybox_cube_maker_t maker);

    // Shared by the job and its thread; the last of the two frees it.
    struct work_t {
        std::unique_ptr<lvx_map_c> map;
        skybox_cube_maker_t maker;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        SKYBOX_CUBE_OUTCOME outcome = SKYBOX_CUBE_FAILED;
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
    // For tests: another bound, returning the one before; cubes past it go
    // at the next keep.
    size_t set_capacity(size_t bytes);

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
// prefiltered at (skybox_cube_max_size), 64 MiB. A larger environment
// file's cube is held by the sky box that shows it, not here: another sky
// box makes it anew.
skybox_cube_cache_c& skybox_cube_cache();
