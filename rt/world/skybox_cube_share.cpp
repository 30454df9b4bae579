/*
 * Shares sky cubes by key under one mutex, holding only weak pointers so that a cube or making
 * lasts just while some sky box holds it. Lookups try a held cube first, then the cache. claim
 * either returns a cube, joins a live making, or starts one. made records the finished cube and
 * hands it to the cache.
 */
#include "rt/world/skybox_cube_share.h"

#include <utility>

#include "render/material/map.h"

// Expired entries are dropped first, so the vector stays small. The returned reference is valid
// only until entries next changes.
skybox_cube_shares_c::entry_t& skybox_cube_shares_c::entry(const skybox_cube_key_t& key) {
    std::erase_if(entries, [](const entry_t& e) { return e.cube.expired() && e.making.expired(); });
    for (entry_t& e : entries)
        if (e.key == key) return e;
    return entries.emplace_back(entry_t{key, {}, {}});
}

// Caller must hold lock. A matching entry whose cube has expired falls through to the cache.
std::shared_ptr<const img_c> skybox_cube_shares_c::find_locked(const skybox_cube_key_t& key) {
    for (const entry_t& e : entries) {
        if (!(e.key == key)) continue;
        if (std::shared_ptr<const img_c> held = e.cube.lock()) return held;
    }
    return skybox_cube_cache().find(key);
}

std::shared_ptr<const img_c> skybox_cube_shares_c::find(const skybox_cube_key_t& key) {
    const std::lock_guard<std::mutex> held(lock);
    return find_locked(key);
}

skybox_cube_claim_t skybox_cube_shares_c::claim(const skybox_cube_key_t& key, std::unique_ptr<lvx_map_c>& map,
                                                const skybox_cube_maker_t& maker) {
    const std::lock_guard<std::mutex> held(lock);
    skybox_cube_claim_t claim;
    claim.cube = find_locked(key);
    if (claim.cube) return claim;
    entry_t& e = entry(key);
    // A making whose last holder has gone was told to stop: never joined.
    claim.making = e.making.lock();
    if (!claim.making) {
        // try_start may return null when no making can start, leaving the claim empty and e.making
        // expired.
        claim.making = skybox_cube_job_c::try_start(key, map, maker);
        e.making = claim.making;
    }
    return claim;
}

void skybox_cube_shares_c::made(const skybox_cube_key_t& key, const std::shared_ptr<const img_c>& cube) {
    const std::lock_guard<std::mutex> held(lock);
    entry(key).cube = cube;
    skybox_cube_cache().keep(key, cube);
}

void skybox_cube_shares_c::forget_all() {
    const std::lock_guard<std::mutex> held(lock);
    entries.clear();
    skybox_cube_cache().forget_all();
}

skybox_cube_shares_c& skybox_cube_shares() {
    // Never destroyed: a sky box of another static object may still ask at exit.
    static auto* shares = new skybox_cube_shares_c;
    return *shares;
}
