#pragma once
// The sky cubes of the process, shared by key (skybox_cube_key_t): every
// sky box whose "env" map makes the same cube holds the one cube, which
// goes with the last of them unless the cache (skybox_cube_job.h) keeps it,
// and sky boxes asking for a cube while it is being made share its one
// making. Sky boxes run on their engines' threads, so every call takes the
// one lock: two that ask at once never start two makings.

#include <memory>
#include <mutex>
#include <vector>

#include "rt/world/skybox_cube_job.h"

// What a sky box gets for a key: the cube, or else the making that brings
// it, or neither when the process has no place for another making.
struct skybox_cube_claim_t {
    std::shared_ptr<const img_c> cube;
    std::shared_ptr<skybox_cube_job_c> making;
};

class skybox_cube_shares_c {
public:
    // The cube of key that some sky box holds or the cache keeps; null
    // otherwise.
    std::shared_ptr<const img_c> find(const skybox_cube_key_t& key);
    // find's cube; else the making of key under way; else a making started
    // with map (taken) and maker when the process has a place for it.
    skybox_cube_claim_t claim(const skybox_cube_key_t& key, std::unique_ptr<lvx_map_c>& map,
                              const skybox_cube_maker_t& maker);
    // A finished making's cube: found from now on while anyone holds it,
    // and kept in the cache.
    void made(const skybox_cube_key_t& key, const std::shared_ptr<const img_c>& cube);
    // For tests: every cube and making forgotten, the cache emptied; sky
    // boxes keep what they hold.
    void forget_all();

private:
    // A key's cube and making, while anyone holds either.
    struct entry_t {
        skybox_cube_key_t key;
        std::weak_ptr<const img_c> cube;
        std::weak_ptr<skybox_cube_job_c> making;
    };
    // The key's entry, made when missing; entries nobody holds go first.
    entry_t& entry(const skybox_cube_key_t& key);
    std::shared_ptr<const img_c> find_locked(const skybox_cube_key_t& key);

    std::mutex lock;
    std::vector<entry_t> entries;
};

skybox_cube_shares_c& skybox_cube_shares();
