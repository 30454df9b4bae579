#pragma once
// Holds a render's workers between samples while a save writes the frame,
// so a file keeps, for every pixel, exactly the light of the samples it
// counts.
//
// Each worker marks its sample from its first call into the host (enter)
// until its count is in (leave). A holder raises the hold and waits until no
// worker is within a sample; a worker that finds the hold raised waits for
// its release before its sample's first write. Workers write only their own
// cache line and read one flag that changes only around saves, so the
// sample path pays an ordered store and a load per sample.
//
// Threads: enter and leave come from the worker they name; hold and release
// from any other thread, or from a worker between its own samples (worker
// 0's autosave), never from within a sample.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "render/engine/engine.h"

class sample_hold_c {
public:
    void enter(int32_t worker);
    void leave(int32_t worker) { slots[static_cast<size_t>(worker)].busy.store(false, std::memory_order_release); }
    // Returns once no worker is within a sample; holders may overlap.
    void hold();
    void release();

    // Holds for as long as it lives.
    class scope_c {
    public:
        explicit scope_c(sample_hold_c& hold) : owner(hold) { owner.hold(); }
        ~scope_c() { owner.release(); }
        scope_c(const scope_c&) = delete;
        scope_c& operator=(const scope_c&) = delete;

    private:
        sample_hold_c& owner;
    };

private:
    struct alignas(64) slot_t {
        std::atomic<bool> busy{false};
    };
    std::array<slot_t, lvx_engine_c::max_workers> slots{};
    alignas(64) std::atomic<bool> held{false};
    std::mutex mutex;
    std::condition_variable released;
    int32_t holders = 0;  // under the mutex
};
