#include "foundation/process_lock.h"

#include "foundation/os.h"
#include "foundation/thread.h"

process_lock_c::~process_lock_c() { release(); }

bool process_lock_c::take(const char* at, int64_t wait_ms, const std::function<void()>& busy_now) {
    release();
    was_busy = false;
    const int64_t until = os_tick_ms64() + wait_ms;
    bool waited = false;
    for (;;) {
        bool taken = false;
        if ((held = os_create_held_file(at, false, nullptr, taken))) {
            path.set(at);
            return true;
        }
        if (!taken) return false;
        // Left by a holder that ended without letting go: free.
        if (os_remove_unheld_file(at)) continue;
        if (os_tick_ms64() >= until) {
            was_busy = true;
            return false;
        }
        if (!waited && busy_now) busy_now();
        waited = true;
        sleep_ms(5);
    }
}

void process_lock_c::release() {
    if (!held) return;
    // Let go first: on Windows a file removed while open keeps its name
    // from the next taker until it is closed.
    std::fclose(held);
    held = nullptr;
    os_remove_unheld_file(path.c_str());
}
