#include "rt/world/skybox_cube_job.h"

#include "render/material/map.h"

skybox_cube_job_c::skybox_cube_job_c(skybox_cube_key_t key, std::unique_ptr<lvx_map_c> map,
                                     skybox_cube_maker_t maker)
    : key(std::move(key)), map(std::move(map)), maker(std::move(maker)) {
    thread = create_thread(run, this);
    if (!thread) run(this);
}

skybox_cube_job_c::~skybox_cube_job_c() {
    stop.store(true, std::memory_order_relaxed);
    join_thread(thread);
    close_thread(thread);
}

uintptr_t skybox_cube_job_c::run(void* argument) {
    auto& job = *static_cast<skybox_cube_job_c*>(argument);
    job.made = job.maker(*job.map, job.cube, job.why, &job.stop);
    if (!job.made) job.cube.destroy();
    job.finished.store(true, std::memory_order_release);
    return 0;
}

std::shared_ptr<const img_c> skybox_cube_cache_c::find(const skybox_cube_key_t& key) {
    const std::lock_guard<std::mutex> held(lock);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first == key) {
            entries.splice(entries.begin(), entries, it);
            return it->second;
        }
    }
    return nullptr;
}

void skybox_cube_cache_c::keep(const skybox_cube_key_t& key, std::shared_ptr<const img_c> cube) {
    const std::lock_guard<std::mutex> held(lock);
    std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
    entries.emplace_front(key, std::move(cube));
    while (entries.size() > capacity) entries.pop_back();
}

skybox_cube_cache_c& skybox_cube_cache() {
    static skybox_cube_cache_c cache(2);
    return cache;
}
