#include "foundation/process_lock.h"

#include "foundation/os.h"
#include "foundation/thread.h"

process_lock_c::~process_lock_c() { release(); }

bool process_lock_c::take(const char* at, int64_t wait_ms, const std::function<void()>& busy_now) {
    release();
    was_busy = false;
    const int64_t until = os_tick_ms64() + wait_ms;
    bool told = false;
    for (;;) {
        bool taken = false;
        if ((file = os_create_held_file(at, false, nullptr, taken))) {
            path.set(at);
            return true;
        }
        if (!taken) return false;
        // Left by a holder that ended without letting go: free.
        if (os_remove_unheld_file(at)) continue;
        // Told from the attempt itself, however long it took.
        if (!told && busy_now) busy_now();
        told = true;
        if (os_tick_ms64() >= until) {
            was_busy = true;
            return false;
        }
        sleep_ms(5);
    }
}

void process_lock_c::release() {
    if (!file) return;
    os_release_held_file(file, path.c_str());
    file = nullptr;
}
