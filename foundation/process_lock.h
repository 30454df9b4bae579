#pragma once
// A lock between processes (and between threads), named by a file: its
// holder has made the file and holds it (os_create_held_file), and removes
// it when it lets go. A holder that ends without letting go (killed) leaves
// its file. Where the file system keeps locks (always on Windows) nobody
// holds that file any more: the next taker removes it and has the lock.
// Where it keeps none (NFS without its lock service) a killed holder's file
// cannot be told from a running one's: it keeps the lock busy until it is
// removed by hand. Each lock belongs to one thread at a time.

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
    // holds it. busy_now, when given, is called once when an attempt finds
    // it held, before any wait (with none too). False when it could not:
    // busy() then says whether another held it all that time, else
    // os_last_error says why the file could not be made.
    bool take(const char* path, int64_t wait_ms, const std::function<void()>& busy_now = {});
    bool busy() const { return was_busy; }
    bool held() const { return file != nullptr; }
    // Lets go; does nothing when the lock is not held.
    void release();

private:
    str_c path;
    std::FILE* file = nullptr;
    bool was_busy = false;
};
