/*
 * Gives SDK clients threads, sleeps, shell launches and path helpers on top of the foundation
 * library. A client thread gets a heap record of its function and argument, which the start
 * routine takes over and frees. The client body runs under sdk_guarded, so a throw ends the thread
 * with result 0. The path composers copy the foundation's result into the caller's buffer.
 */
#include "ozmsdk_misc.h"

#include <memory>

#include "foundation/files.h"
#include "foundation/path.h"
#include "foundation/thread.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_text.h"

namespace {

// The client's body runs inside a frame of the library; what it throws
// stops there.
struct thread_start_t {
    ozmsdk_thread_proc_t function;
    void* argument;
};

uintptr_t run_client_thread(void* start) {
    // Owning the record here frees it whether the thread body returns or throws.
    std::unique_ptr<thread_start_t> own(static_cast<thread_start_t*>(start));
    return sdk_guarded(uintptr_t(0), [&] { return own->function(own->argument); });
}

bool compose(const char* path, char* out, int out_size, str_c (*make)(const char*, const char*), const char* part) {
    // A null path or part is treated as empty. The result is whatever copying into out reports,
    // and it is false when make throws.
    return sdk_guarded(false,
                       [&] { return sdk_copy_text(out, out_size, make(path ? path : "", part ? part : "").c_str()); });
}

}  // namespace

void* ozmsdk_misc_c::create_thread(ozmsdk_thread_proc_t function, void* argument) {
    if (!function) return nullptr;
    return sdk_guarded(static_cast<void*>(nullptr), [&]() -> void* {
        auto start = std::make_unique<thread_start_t>(thread_start_t{function, argument});
        thread_handle_t thread = ::create_thread(run_client_thread, start.get());
        // Ownership passes to the new thread only once that thread exists; if creation fails, the
        // unique_ptr frees the record.
        if (thread) start.release();
        return thread;
    });
}

void ozmsdk_misc_c::join_thread(void* thread) { ::join_thread(static_cast<thread_handle_t>(thread)); }

void ozmsdk_misc_c::close_thread(void* thread) { ::close_thread(static_cast<thread_handle_t>(thread)); }

// The argument is in milliseconds and goes straight to sleep_ms.
void ozmsdk_misc_c::usleep(int milliseconds) { sleep_ms(milliseconds); }

void ozmsdk_misc_c::shell_execute(HWND window, const char* verb, const char* file, const char* parameters) {
    ::shell_execute(window, verb, file, parameters, false);
}

bool ozmsdk_misc_c::path_mkdir(const char* path) {
    return path && sdk_guarded(false, [&] { return ::path_mkdir(path); });
}

void ozmsdk_misc_c::path_to_msdos(char* path) {
    if (path) path_to_separator(path, '\\');
}

void ozmsdk_misc_c::path_to_active_os(char* path) {
    if (path) ::path_to_active_os(path);
}

void ozmsdk_misc_c::path_to_unix(char* path) {
    if (path) ::path_to_unix(path);
}

void ozmsdk_misc_c::path_to_no_path(char* path) {
    if (path) ::path_to_no_path(path);
}

bool ozmsdk_misc_c::path_add_suffix(const char* path, const char* suffix, char* out, int out_size) {
    return compose(path, out, out_size, ::path_add_suffix, suffix);
}

bool ozmsdk_misc_c::path_switch_extension(const char* path, const char* extension, char* out, int out_size) {
    return compose(path, out, out_size, ::path_switch_extension, extension);
}

bool ozmsdk_misc_c::path_switch_filename(const char* path, const char* name, char* out, int out_size) {
    return compose(path, out, out_size, ::path_switch_filename, name);
}

bool ozmsdk_misc_c::file_exists(const char* path) { return path && ::file_exists(path); }
