#pragma once
// A lock between processes (and between threads), named by a file: its
// holder has made the file and holds it (os_create_held_file), and removes
// it when it lets go. A holder that ends however it ends lets the lock go:
// its file then stays, held by nobody, and the next taker removes it. Each
// lock belongs to one thread at a time.

#include <cstdint>
#include <cstdio>
#include <functional>

#include "foundation/str.h"

class process_lock_c {
public:
    process_lock_c() = default;
    // Lets go.
    ~process_lock_c();
    process_lock_c(const process_lock_c&) = delete;
    process_lock_c& operator=(const process_lock_c&) = delete;

    // Takes the lock named path, waiting wait_ms at most while another
    // holds it (busy_now, when given, called once as the wait begins).
    // False when it could not: busy() then says whether another held it all
    // that time, else os_last_error says why the file could not be made.
    bool take(const char* path, int64_t wait_ms, const std::function<void()>& busy_now = {});
    bool busy() const { return was_busy; }
    // Lets go; does nothing when the lock is not held.
    void release();

private:
    str_c path;
    std::FILE* held = nullptr;
    bool was_busy = false;
};
