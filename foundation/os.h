#pragma once
// The one layer over the operating system: only what really differs between
// Win32 (os_win32.cpp) and POSIX (os_posix.cpp). Paths are 8-bit texts in the
// active code page.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Milliseconds since the system started; wraps like a 32-bit tick counter.
int32_t os_tick_ms();
// The same clock in 64 bits: it does not wrap.
int64_t os_tick_ms64();

// High-resolution counter and its ticks per second.
int64_t os_perf_counter();
int64_t os_perf_frequency();

// Creates the directory and every missing parent. True when the path is a
// directory afterwards (created now or before); false otherwise, including
// when a file of that name is in the way: then os_last_error says why.
bool os_make_directories(const char* path);

// 0 on success, -1 on failure.
int os_chdir(const char* path);

// Why a call failed: the system's code (errno; on Windows the system's
// error code, or errno where the C library failed on its own) and what it
// means in words, without a trailing full stop. Code 0 when nothing failed.
struct os_error_t {
    int64_t code = 0;
    std::string words;
};

// The error of the last failed os_ call of this thread that says so.
os_error_t os_last_error();
// The error behind the C library's last failed stream call (fwrite, fflush,
// fclose, fopen) of this thread: errno, and on Windows the system's code
// the C library kept when the system refused.
os_error_t os_stream_error();
// Why the system refuses the bytes of file, a stream on a file on a disk
// whose writes failed (fwrite, fflush, fputs, a seek), on whatever thread
// and however long ago: the C library keeps no reliable reason (on Windows
// a write the system took in part leaves none, and errno is another
// thread's where that thread wrote), so the system is handed zeros at the
// file's end through the file's own handle, as the failed write would have
// gone on, and its refusal is the reason (a full disk's own words). Where
// it takes them all, the cause has passed: os_stream_error's. The file's
// bytes past its failure are lost anyway: it is meant for a save that is
// being given up.
os_error_t os_stream_write_error(std::FILE* file);

// Creates the file only when nothing of that name exists, and opens it for
// writing and reading back ("w+b", or "w+t" when text). Until the stream is
// closed, or the process ends however it ends, no os_remove_unheld_file in
// any process removes it; programs started meanwhile do not inherit it. It
// takes the permission bits (on Windows the attributes) of the file like
// names when there is one, where the system takes them (else it stays
// private), and those of any new file when there is none; on POSIX also its
// owner and group as far as the system lets this process give them (the
// group where it belongs to it). On a file system that keeps no locks (POSIX)
// the file is made all the same, unheld: no remover can hold it there
// either, so none removes it. Null when it cannot be made (and nothing is
// left at the name): taken says whether the name was in use, os_last_error
// why.
std::FILE* os_create_held_file(const char* path, bool text, const char* like, bool& taken);

// Removes the file unless a stream of os_create_held_file holds it; true
// when it was removed. Only a file is removed: a folder, a pipe, a device
// or a symbolic link at the path stays (a link is not followed). first,
// when given, runs while this call holds the file, before it goes: what
// the file stood guard over can be removed then, unseen by any other
// remover.
bool os_remove_unheld_file(const char* path, const std::function<void()>& first = nullptr);
// Lets go of held, a stream of os_create_held_file made at path, and removes
// its file, unless path names another file by then (one a remover took the
// name from, and another made since): that one stays. Also where the file
// system keeps no locks: there nobody else removes the file while it is
// held.
void os_release_held_file(std::FILE* held, const char* path);

// The size in bytes of the plain file at the path; -1 when nothing is there
// or it is a folder, a device or a pipe.
int64_t os_regular_file_size(const char* path);

// When the file or folder at the path was last written, as the local time of
// that day (its own daylight saving); false when it cannot be seen.
bool os_file_local_time(const char* path, std::tm& local);

// True when something is at the path that is neither a file nor a folder: a
// device (NUL, CON, /dev/null) or a pipe, which are written in place.
bool os_is_device(const char* path);

// Moves the file from over to, replacing a file of that name in one step
// (both on one volume) and making the move itself durable; from may be
// open, as a held file is. False when it cannot: then os_last_error says
// why. On Windows a read-only target, or one another program holds open, is
// refused.
bool os_replace_file(const char* from, const char* to);

// Writes what the C library still buffers for the file and waits until the
// system has it on the disk; a device or a pipe has nothing to wait for.
// False when either fails: then os_last_error says why.
bool os_sync_file(std::FILE* file);

// True when the file exists and is marked read-only (no write permission
// for anyone on POSIX).
bool os_file_read_only(const char* path);

// Removes the file; false when it cannot.
bool os_remove_file(const char* path);

// Whether two names of files or folders name the same entry of a folder:
// case ignored on Windows, exact elsewhere.
bool os_file_names_equal(const char* a, const char* b);

// Text between the 8-bit code page of the system's paths and UTF-8. False,
// out untouched, when the text is not valid in the code it comes in or
// holds a character the other cannot. Natively the system's paths are taken
// to be UTF-8: both then only check that the text is valid UTF-8.
bool os_ansi_to_utf8(const char* text, std::string& out);
bool os_utf8_to_ansi(const char* text, std::string& out);

// For tests: a stream writing into held's file (a stream of
// os_create_held_file nothing was written through), in text mode when
// text, that fails every write reaching past the file's first good_bytes
// as on a full disk: the bytes past them never reach the file, and the
// failure shows where the C library hands them to the system (a write past
// its buffer, a flush, a seek). On Windows whatever the C library hands
// over before the last flush fails too (at any seek, and under Wine at each
// line ended with fputc). Closed before held.
std::FILE* os_open_failing_stream(std::FILE* held, bool text, int64_t good_bytes);
// For tests: called before the failing stream's last flush. On Windows its
// stream can take no bytes before (so that its flushes fail) and takes the
// ones it buffers from now on, when they fit in good_bytes.
void os_settle_failing_stream(std::FILE* stream, std::FILE* held, int64_t good_bytes);
// For tests: the next os_sync_file of this process hands the system no
// file, which the system refuses.
void os_break_next_sync();
#ifdef _WIN32
// For tests: called each time os_replace_file finds its target held open,
// before it tries again; an empty function ends the calls.
void os_on_replace_refused(std::function<void()> call);
#else
// For tests: while code is not 0, every file lock this process takes fails
// with that error, as locks fail on a file system that keeps none (NFS
// without its lock service: ENOLCK, EOPNOTSUPP, ENOSYS); 0 mends them.
// POSIX only: Windows holds files through sharing modes, which every file
// system keeps.
void os_break_file_locks(int code);
#endif

// What tells one version of a file from the next: its last write time in
// 100 ns steps (from an epoch of the system's own: only compare them) and
// its size in bytes; and which file it is, whatever path names it: its
// volume and its number there (-1 and -1 where the system cannot say).
// False, everything -1, when the file cannot be seen.
struct os_file_stamp_t {
    int64_t modified = -1;
    int64_t size = -1;
    int64_t volume = -1;
    int64_t index = -1;
    bool operator==(const os_file_stamp_t&) const = default;
    bool identified() const { return volume >= 0 && index >= 0; }
};
bool os_file_stamp(const char* path, os_file_stamp_t& stamp);

struct os_dir_entry_t {
    std::string name;
    bool directory = false;
};

// Every name matching the wildcard pattern ("dir/*.png"), in the order the
// system returns them; directory listings include "." and "..".
std::vector<os_dir_entry_t> os_find_files(const char* pattern);

// Opens a document or program through the shell; window is the owner's
// handle or null. False when the shell refused.
bool os_shell_execute(void* window, const char* verb, const char* file, const char* parameters, bool hidden);

// Logical processors this process may run on (all of the machine's unless it
// was held to some); 0 when they cannot be counted.
int32_t os_logical_processors();

// The most memory one allocation plan of this process can hope to get, in
// bytes: the machine's physical memory, and on Windows no more than the
// process's free address space. 0 when it cannot be told.
uint64_t os_usable_memory();

// The physical memory free for this process now, without paging others
// out (what the system calls available: free pages and caches it can
// drop), and on Windows no more than the process's free address space.
// 0 when it cannot be told.
uint64_t os_available_memory();

// Memory for an array of many megabytes, aligned at least for doubles. Where
// the system backs memory with 2 MB pages only when asked, blocks of a few
// megabytes and more are asked for them: their first writes then take one
// page fault per 2 MB instead of one per 4 KB, and their reads miss the
// address translation caches less. Null when memory runs out.
void* os_allocate_large(size_t bytes);
// Frees a block of os_allocate_large; bytes is the size it was asked for.
void os_free_large(void* block, size_t bytes);
// As os_allocate_large, every byte zero. Blocks of a megabyte and more are
// the system's fresh pages, each zeroed by the system when first touched:
// nothing writes the zeros beforehand, so making a block costs nothing
// until it is used, and a block read from a file is written once, not
// twice. Null when memory runs out.
void* os_allocate_zeroed(size_t bytes);
// Frees a block of os_allocate_zeroed; bytes is the size it was asked for.
void os_free_zeroed(void* block, size_t bytes);
