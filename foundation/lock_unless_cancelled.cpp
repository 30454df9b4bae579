#include "foundation/lock_unless_cancelled.h"

#include "foundation/progress.h"
#include "foundation/thread.h"

namespace {

// How long a cancel waits to be heard, and a freed lock to be taken.
constexpr int32_t retry_ms = 5;

}  // namespace

std::unique_lock<std::mutex> lock_unless_cancelled(std::mutex& lock, const progress_c* progress) {
    if (!progress) return std::unique_lock<std::mutex>(lock);
    // A mutex tells nobody when it is let go, and a cancel wakes nobody: the
    // lock is tried again every few milliseconds, the cancel looked at first.
    for (;;) {
        if (progress->cancelled()) return {};
        std::unique_lock<std::mutex> held(lock, std::try_to_lock);
        if (held.owns_lock()) return held;
        sleep_ms(retry_ms);
    }
}
