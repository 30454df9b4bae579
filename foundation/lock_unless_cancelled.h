#pragma once
// Taking a lock that another thread may hold for seconds (a save waiting
// behind an autosave) while the waiting work still hears its cancel.

#include <mutex>

class progress_c;

// The lock, held, once it is free; not held once the progress is cancelled,
// also when that was asked before the wait. Without a progress the wait is
// the lock's own.
std::unique_lock<std::mutex> lock_unless_cancelled(std::mutex& lock, const progress_c* progress);
