/*
 * Limits how many cube makings run at once in the process, runs each making on its own thread, and
 * keeps finished cubes in a least-recently-used cache bounded by bytes. try_start takes a place
 * before it builds the job. The constructor gives the thread its own share of work_t, and run
 * gives the place back before it sets finished. The job and its thread meet only through work_t:
 * the destructor clears work->job under work->lock, and run writes its result under that same lock
 * only while job is still set.
 */
#include "rt/world/skybox_cube_job.h"

#include <new>

#include "render/material/map.h"

bool skybox_cube_makings_c::take() {
    const std::lock_guard<std::mutex> held(lock);
    // taken also counts makings of jobs already dropped, because only the end of run calls
    // give_back.
    if (taken >= bound) return false;
    ++taken;
    return true;
}

void skybox_cube_makings_c::give_back() {
    const std::lock_guard<std::mutex> held(lock);
    --taken;
}

int32_t skybox_cube_makings_c::running() {
    const std::lock_guard<std::mutex> held(lock);
    return taken;
}

int32_t skybox_cube_makings_c::set_bound(int32_t places) {
    const std::lock_guard<std::mutex> held(lock);
    // Lowering the bound below taken stops running makings from nothing; it only refuses takes
    // until enough of them end.
    return std::exchange(bound, places);
}

skybox_cube_makings_c& skybox_cube_makings() {
    // Never destroyed: a making left running at exit gives its place back
    // to it on its own thread.
    static auto* makings = new skybox_cube_makings_c(2);
    return *makings;
}

std::shared_ptr<skybox_cube_job_c> skybox_cube_job_c::try_start(const skybox_cube_key_t& key,
                                                                std::unique_ptr<lvx_map_c>& map,
                                                                const skybox_cube_maker_t& maker) {
    // When the place is refused, map is not moved from, so the caller still holds it.
    if (!skybox_cube_makings().take()) return nullptr;
    return std::shared_ptr<skybox_cube_job_c>(new skybox_cube_job_c(key, std::move(map), maker));
}

skybox_cube_job_c::skybox_cube_job_c(const skybox_cube_key_t& key, std::unique_ptr<lvx_map_c> map,
                                     skybox_cube_maker_t maker)
    : key(key), work(std::make_shared<work_t>()) {
    work->map = std::move(map);
    work->maker = std::move(maker);
    work->path = key.path;
    work->job = this;
    // The thread's own share of the work, freed by the thread.
    auto* share = new std::shared_ptr<work_t>(work);
    thread = create_thread(run, share);
    // With no thread, run executes here: work->job is already this, so the result is written
    // before try_start returns.
    if (!thread) run(share);
}

skybox_cube_job_c::~skybox_cube_job_c() {
    {
        const std::lock_guard<std::mutex> held(work->lock);
        // Under the lock, run either finishes writing first or then sees null and skips, so it
        // never writes into a freed job.
        work->job = nullptr;
    }
    work->stop.store(true, std::memory_order_relaxed);
    close_thread(thread);
}

uintptr_t skybox_cube_job_c::run(void* argument) {
    const std::unique_ptr<std::shared_ptr<work_t>> share(static_cast<std::shared_ptr<work_t>*>(argument));
    work_t& work = **share;
    img_c cube;
    std::string why;
    SKYBOX_CUBE_OUTCOME outcome;
    std::shared_ptr<const img_c> made;
    try {
        outcome = work.maker(*work.map, cube, why, &work.stop);
        if (outcome == SKYBOX_CUBE_MADE) made = std::make_shared<const img_c>(std::move(cube));
    } catch (const std::bad_alloc&) {
        outcome = SKYBOX_CUBE_SHORT_OF_MEMORY;
        why = "out of memory for \"" + work.path + "\"";
    }
    cube.destroy();
    // The map and maker go with the making, on this thread, whoever frees the rest.
    work.map.reset();
    work.maker = nullptr;
    {
        const std::lock_guard<std::mutex> held(work.lock);
        // With the job gone, made stays local and is freed just below, on this thread.
        if (work.job) {
            work.job->result = outcome;
            work.job->made_cube = std::move(made);
            work.job->reason = std::move(why);
        }
    }
    // What no job took goes here, before the end is told.
    made.reset();
    // Given back before done() says so: whoever saw that may start the next.
    skybox_cube_makings().give_back();
    // The release store pairs with done()'s acquire load, so result, made_cube and reason are
    // visible to whoever sees true.
    work.finished.store(true, std::memory_order_release);
    return 0;
}

std::shared_ptr<const img_c> skybox_cube_cache_c::find(const skybox_cube_key_t& key) {
    const std::lock_guard<std::mutex> held(lock);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            // splice keeps the node and it valid while making the entry most recent.
            entries.splice(entries.begin(), entries, it);
            return it->cube;
        }
    }
    return nullptr;
}

void skybox_cube_cache_c::keep(const skybox_cube_key_t& key, std::shared_ptr<const img_c> cube) {
    const std::lock_guard<std::mutex> held(lock);
    // The old entry of the same key goes first so bytes never counts the key twice.
    std::erase_if(entries, [&](const entry_t& entry) {
        if (!(entry.key == key)) return false;
        bytes -= entry.bytes;
        return true;
    });
    const size_t size = cube ? size_t(cube->byte_size(0, cube->mip_count)) : 0;
    // The key's earlier entry is already erased, so an oversized cube also drops the kept one.
    if (size > capacity) return;
    entries.push_front({key, std::move(cube), size});
    bytes += size;
    // Evicts from the back, least recent first; the new front entry stays, its size being within
    // capacity.
    while (bytes > capacity) {
        bytes -= entries.back().bytes;
        entries.pop_back();
    }
}

size_t skybox_cube_cache_c::set_capacity(size_t bytes) {
    const std::lock_guard<std::mutex> held(lock);
    return std::exchange(capacity, bytes);
}

void skybox_cube_cache_c::forget_all() {
    const std::lock_guard<std::mutex> held(lock);
    entries.clear();
    bytes = 0;
}

size_t skybox_cube_cache_c::held() {
    const std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

skybox_cube_cache_c& skybox_cube_cache() {
    // 96 bytes a texel over the levels: about 64 MiB for two cubes of 512.
    static skybox_cube_cache_c cache(2 * skybox_cube_bytes(skybox_cube_max_size));
    return cache;
}
