#pragma once
// Sky box cubes made off the frame loop and kept per picture.
//
// A job makes one cube on a thread of its own from a copy of the map's
// values, so the engine thread never waits on a prefilter: it polls done()
// and then takes the result. Jobs are shared (skybox_cube_share.h): every
// sky box asking for the same cube holds the one job, and when the last
// lets it go the making is told to stop, never waited for: a making still
// under way owns what it works on and frees it on its own thread when it
// ends.
//
// Makings are bounded for the whole process (skybox_cube_makings): a job
// starts only while fewer than the bound run, dropped ones included, and
// gives its place back when its making ends; so memory for prefiltering
// stays bounded however quickly pictures change.
//
// The cache keeps the finished cubes of the last few keys, within a bound
// of bytes, past their last sky box: a rebuild of the same picture, or of a
// scene loaded again, uploads the kept cube instead of making it anew.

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
    static std::shared_ptr<skybox_cube_job_c> try_start(const skybox_cube_key_t& key,
                                                        std::unique_ptr<lvx_map_c>& map,
                                                        const skybox_cube_maker_t& maker);
    skybox_cube_job_c(const skybox_cube_job_c&) = delete;
    skybox_cube_job_c& operator=(const skybox_cube_job_c&) = delete;
    // Tells the making to stop, never waiting for it: it ends on its own
    // thread and frees what it made.
    ~skybox_cube_job_c();

    // True once the result below is written; it is read only after that.
    bool done() const { return work->finished.load(std::memory_order_acquire); }
    SKYBOX_CUBE_OUTCOME outcome() const { return result; }
    bool made() const { return result == SKYBOX_CUBE_MADE; }
    // RGBA32F with its levels when made: one cube for every holder.
    const std::shared_ptr<const img_c>& cube() const { return made_cube; }
    const std::string& why() const { return reason; }  // why not, otherwise
    // Set once the making has ended, told or not; it outlives the job, so
    // that whoever let the job go can wait for the making to end.
    std::shared_ptr<const std::atomic<bool>> ended() const { return {work, &work->finished}; }

    const skybox_cube_key_t key;

private:
    skybox_cube_job_c(const skybox_cube_key_t& key, std::unique_ptr<lvx_map_c> map, skybox_cube_maker_t maker);

    // Shared by the job and its thread; the last of the two frees it. The
    // making writes its result into the job under the lock unless the job
    // has gone (left): the thread never holds what it made past its end.
    struct work_t {
        std::unique_ptr<lvx_map_c> map;
        skybox_cube_maker_t maker;
        std::string path;  // for the message of a making short of memory
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        std::mutex lock;
        skybox_cube_job_c* job = nullptr;  // null once the job has gone
    };
    static uintptr_t run(void* work);

    std::shared_ptr<work_t> work;
    thread_handle_t thread = nullptr;
    SKYBOX_CUBE_OUTCOME result = SKYBOX_CUBE_FAILED;
    std::shared_ptr<const img_c> made_cube;
    std::string reason;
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
    // For tests: every cube let go.
    void forget_all();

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
// file's cube is held only by the sky boxes that show it: it goes with the
// last of them.
skybox_cube_cache_c& skybox_cube_cache();
