#pragma once
// Threads, sleeping, shell calls, path editing and file tests (static
// utilities); a mutex; a growable array of fixed-size elements. A client
// of the modal logger or of sockets starts its worker threads here.

#include <windows.h>

#include <cstdint>

#include "ozmsdk_wrapper.h"

// The body of a thread started by ozmsdk_misc_c::create_thread; its result
// is not kept.
typedef uintptr_t (*ozmsdk_thread_proc_t)(void* argument);

class OZMSDK_API ozmsdk_misc_c : public ozmsdk_wrapper_c {
public:
    // Starts function(argument) on a new thread at once; null when the
    // system cannot start one. The handle stays valid until close_thread.
    static void* create_thread(ozmsdk_thread_proc_t function, void* argument);
    // Waits without limit for the thread to end; null returns at once.
    static void join_thread(void* thread);
    // Frees a handle from create_thread; a running thread goes on.
    static void close_thread(void* thread);
    // Milliseconds, not microseconds.
    static void usleep(int milliseconds);
    static void shell_execute(HWND window, const char* verb, const char* file, const char* parameters);

    // Creates the folder and every missing parent; true when it exists.
    static bool path_mkdir(const char* path);
    // Edit the text in place: every slash and backslash becomes the
    // system's, "\" or "/", and a run of them one, except that the first
    // two characters may both stay (a network path keeps its pair).
    static void path_to_msdos(char* path);
    static void path_to_active_os(char* path);
    static void path_to_unix(char* path);
    // In place: blank, "-", ".", "/" and "\" become "_", the rest lower case.
    static void path_to_no_path(char* path);
    // Compose a path into out, which holds out_size bytes; false (and the
    // text cut) when it does not fit.
    // drive + folder + file name + suffix + extension of path
    static bool path_add_suffix(const char* path, const char* suffix, char* out, int out_size);
    // drive + folder + file name of path + extension (with its dot)
    static bool path_switch_extension(const char* path, const char* extension, char* out, int out_size);
    // drive + folder of path + name
    static bool path_switch_filename(const char* path, const char* name, char* out, int out_size);
    // True when the file can be opened for reading.
    static bool file_exists(const char* path);
};

// One unnamed system mutex. The holding thread may wait again; each wait
// needs its release.
class OZMSDK_API ozmsdk_mutex_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_mutex_c();
    ~ozmsdk_mutex_c() override;
    ozmsdk_mutex_c(const ozmsdk_mutex_c&) = delete;
    ozmsdk_mutex_c& operator=(const ozmsdk_mutex_c&) = delete;

    void wait();
    void release();
};

// Elements of a fixed byte size, copied in and out as bytes; the capacity
// grows linearly by the grow step. Indices run from 0 to cnt() - 1: outside
// that range get and set do nothing and answer false, buf(i) answers null.
class OZMSDK_API ozmsdk_vector_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_vector_c();  // empty, no storage: create before adding
    ozmsdk_vector_c(int element_size, int grow_step);
    explicit ozmsdk_vector_c(ozmsdk_vector_c* other);  // a deep copy
    ~ozmsdk_vector_c() override;
    ozmsdk_vector_c(const ozmsdk_vector_c&) = delete;
    ozmsdk_vector_c& operator=(const ozmsdk_vector_c&) = delete;

    // Frees any storage; count 0, the grow step at least 1, capacity one
    // step. False when the storage cannot be had (the vector is then empty).
    bool create(int element_size, int grow_step);
    // Index of the new element; -1 when it has no storage.
    int add(const void* element);
    // 0 without adding when a byte-equal element exists, 1 when added, -1
    // when it cannot be stored.
    int add_unique(const void* element);
    bool get(int i, void* out);
    bool set(int i, const void* element);
    void* buf();
    void* buf(int i);
    int cnt();
    int size();  // bytes in use
    // Sets the count without initialising; beyond the capacity the
    // storage grows. False when it cannot.
    bool resize(int n);
    void zap();  // capacity down to the count
    bool clone(ozmsdk_vector_c* other);
    void destroy();
    int capacity();
    int element_size();
};
