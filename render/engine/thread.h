#pragma once
// One render worker as materials and maps see it: everything that changes
// along a path belongs to it, so the shared scene data is only ever read.

#include <cstdint>

#include "render/engine/sampler.h"
#include "render/material/media.h"

class lvx_scene_c;

class lvx_thread_c {
public:
    // tables and blocks belong to the render and outlive the worker.
    lvx_thread_c(const scramble_tables* tables, sample_block_counter_c* blocks, int32_t seed, lvx_scene_c* scene)
        : sampler(tables, blocks, seed), scene(scene) {}
    lvx_thread_c(const lvx_thread_c&) = delete;
    lvx_thread_c& operator=(const lvx_thread_c&) = delete;

    lvx_rqmc_c sampler;
    // The bodies the current path is inside; the kernel clears it at the
    // start of every subpath, the BRDFs push and pop it.
    lvx_media_c media;
    lvx_scene_c* scene;  // whose kd-tree the sub-surface walk traces against
};
