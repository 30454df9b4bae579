#include "app/sample_hold.h"

#include <thread>

void sample_hold_c::enter(int32_t worker) {
    slot_t& slot = slots[static_cast<size_t>(worker)];
    for (;;) {
        // Sequentially consistent, with the holder's: either the holder sees
        // this worker busy, or this worker sees the hold.
        slot.busy.store(true, std::memory_order_seq_cst);
        if (!held.load(std::memory_order_seq_cst)) return;
        slot.busy.store(false, std::memory_order_seq_cst);
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [this] { return holders == 0; });
    }
}

void sample_hold_c::hold() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++holders;
        held.store(true, std::memory_order_seq_cst);
    }
    // Samples are short: the workers within one finish it soon.
    for (const slot_t& slot : slots)
        while (slot.busy.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

void sample_hold_c::release() {
    std::lock_guard<std::mutex> lock(mutex);
    if (--holders > 0) return;
    held.store(false, std::memory_order_seq_cst);
    released.notify_all();
}
