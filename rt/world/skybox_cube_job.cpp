#include "rt/world/skybox_cube_job.h"

#include "render/material/map.h"

skybox_cube_job_c::skybox_cube_job_c(skybox_cube_key_t key, std::unique_ptr<lvx_map_c> map,
                                     skybox_cube_maker_t maker)
    : key(std::move(key)), work(std::make_shared<work_t>()) {
    work->map = std::move(map);
    work->maker = std::move(maker);
    // The thread's own share of the work, freed by the thread.
    auto* share = new std::shared_ptr<work_t>(work);
    thread = create_thread(run, share);
    if (!thread) run(share);
}

skybox_cube_job_c::~skybox_cube_job_c() {
    work->stop.store(true, std::memory_order_relaxed);
    close_thread(thread);
}

uintptr_t skybox_cube_job_c::run(void* argument) {
    const std::unique_ptr<std::shared_ptr<work_t>> share(static_cast<std::shared_ptr<work_t>*>(argument));
    work_t& work = **share;
    work.made = work.maker(*work.map, work.cube, work.why, &work.stop);
    if (!work.made) work.cube.destroy();
    // The map and maker go with the making, on this thread, whoever frees the rest.
    work.map.reset();
    work.maker = nullptr;
    work.finished.store(true, std::memory_order_release);
    return 0;
}

std::shared_ptr<const img_c> skybox_cube_cache_c::find(const skybox_cube_key_t& key) {
    const std::lock_guard<std::mutex> held(lock);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            entries.splice(entries.begin(), entries, it);
            return it->cube;
        }
    }
    return nullptr;
}

void skybox_cube_cache_c::keep(const skybox_cube_key_t& key, std::shared_ptr<const img_c> cube) {
    const std::lock_guard<std::mutex> held(lock);
    std::erase_if(entries, [&](const entry_t& entry) {
        if (!(entry.key == key)) return false;
        bytes -= entry.bytes;
        return true;
    });
    const size_t size = cube ? size_t(cube->byte_size(0, cube->mip_count)) : 0;
    if (size > capacity) return;
    entries.push_front({key, std::move(cube), size});
    bytes += size;
    while (bytes > capacity) {
        bytes -= entries.back().bytes;
        entries.pop_back();
    }
}

size_t skybox_cube_cache_c::held() {
    const std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

skybox_cube_cache_c& skybox_cube_cache() {
    static skybox_cube_cache_c cache(2 * skybox_cube_bytes(skybox_cube_max_size));
    return cache;
}
