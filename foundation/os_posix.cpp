#include "foundation/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows wildcards let a trailing ".*" match an empty extension too, so
// "*.*" lists every name, dotted or not.
bool wildcard_match(const std::string& pattern, const char* name) {
    if (fnmatch(pattern.c_str(), name, 0) == 0) return true;
    size_t n = pattern.size();
    return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 &&
           fnmatch(pattern.substr(0, n - 2).c_str(), name, 0) == 0;
}

// Linux's transparent huge pages: blocks this large are mapped on their
// own, at a 2 MB boundary and a whole number of 2 MB pages long, so that
// all of them can be backed by such pages; smaller ones come from the heap.
constexpr size_t huge_page = size_t{2} << 20;
constexpr size_t min_huge_block = size_t{4} << 20;

size_t whole_huge_pages(size_t bytes) { return (bytes + huge_page - 1) & ~(huge_page - 1); }

}  // namespace

int32_t os_tick_ms() { return int32_t(uint32_t(uint64_t(monotonic_ns() / 1000000))); }
int64_t os_tick_ms64() { return monotonic_ns() / 1000000; }

int64_t os_perf_counter() { return monotonic_ns(); }

int64_t os_perf_frequency() { return 1000000000; }

namespace {

thread_local os_error_t last_error;

bool failed(int code = errno) {
    last_error = {code, std::strerror(code)};
    return false;
}

}  // namespace

bool os_make_directories(const char* path) {
    std::string full = path;
    if (full.empty()) return failed(ENOENT);
    // Each prefix ending before a separator is a parent to create first.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '/') continue;
        std::string part = full.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return failed();
    }
    return is_directory(full) || failed(ENOTDIR);
}

int os_chdir(const char* path) { return chdir(path) == 0 ? 0 : -1; }

os_error_t os_last_error() { return last_error; }

os_error_t os_stream_error() { return {errno, std::strerror(errno)}; }

os_error_t os_stream_write_error(std::FILE* file) {
    const os_error_t c_library = os_stream_error();  // before the calls below set errno
    // A few of the C library's buffers: a disk that takes them has room
    // again.
    static const char zeros[65536] = {};
    const int fd = fileno(file);
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        for (int piece = 0; piece < 16; ++piece) {
            const off_t end = lseek(fd, 0, SEEK_END);
            if (end < 0 || pwrite(fd, zeros, sizeof zeros, end) < 0) return {errno, std::strerror(errno)};
        }
    } else if (fd < 0) {
        // A stream without a descriptor (the tests' failing one) is handed
        // them itself.
        std::clearerr(file);
        for (int piece = 0; piece < 16; ++piece)
            if (std::fwrite(zeros, 1, sizeof zeros, file) != sizeof zeros || std::fflush(file) != 0)
                return {errno, std::strerror(errno)};
    }
    return c_library;
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::atomic<int> broken_locks{0};

// Takes the file's lock without waiting; false with errno when it cannot.
bool lock_file(int fd) {
    if (const int code = broken_locks.load()) {
        errno = code;
        return false;
    }
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The errors of a file system that keeps no locks at all (NFS without its
// lock service), unlike a lock that someone else holds.
bool locks_unkept(int code) { return code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS; }

}  // namespace

void os_break_file_locks(int code) { broken_locks = code; }

std::FILE* os_create_held_file(const char* path, bool, const char* like, bool& taken) {
    taken = false;
    struct stat model;
    const bool modelled = like && stat(like, &model) == 0 && S_ISREG(model.st_mode);
    // Private until it has the model's bits, which may be private.
    const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modelled ? 0600 : 0666);
    if (fd < 0) {
        taken = errno == EEXIST;
        failed();
        return nullptr;
    }
    // Held before it is written: a remover that locked it first has removed
    // it (or is about to), and the name is free for another try. Where the
    // file system keeps no locks it goes unheld, as no remover can hold it.
    struct stat own, named;
    if (!lock_file(fd) && !locks_unkept(errno)) {
        const int code = errno;
        close(fd);
        if (code == EWOULDBLOCK) {
            taken = true;
            failed(EEXIST);
        } else {
            // Nobody else holds it: it is ours to remove.
            unlink(path);
            failed(code);
        }
        return nullptr;
    }
    if (fstat(fd, &own) != 0 || stat(path, &named) != 0 || !same_file(own, named)) {
        close(fd);
        taken = true;
        failed(EEXIST);
        return nullptr;
    }
    // The owner, the group and the bits are kept where the system lets us
    // (the owner only when we are root, the group when we belong to it; vfat
    // and some network shares take no bits): else the file stays private.
    if (modelled && (model.st_uid != own.st_uid || model.st_gid != own.st_gid) &&
        fchown(fd, model.st_uid, model.st_gid) != 0 && model.st_gid != own.st_gid)
        (void)!fchown(fd, uid_t(-1), model.st_gid);
    if (modelled) (void)!fchmod(fd, model.st_mode & 07777);
    if (std::FILE* stream = fdopen(fd, "w+")) return stream;
    failed();
    close(fd);
    unlink(path);
    return nullptr;
}

bool os_remove_unheld_file(const char* path, const std::function<void()>& first) {
    // Only a file: a pipe, a device or a link of that name is never opened.
    struct stat named;
    if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode)) return false;
    // A file its owner may only write (taken from a write-only target) is
    // opened to write; should a pipe take the name meanwhile, it opens at
    // once, without a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES) fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Still the file at the name, and locked by nobody.
    struct stat own;
    bool removed = lock_file(fd) && fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && lstat(path, &named) == 0 &&
                   same_file(own, named);
    if (removed && first) first();
    removed = removed && unlink(path) == 0;
    close(fd);
    return removed;
}

void os_release_held_file(std::FILE* held, const char* path) {
    // Removed while still held: no remover has the name meanwhile, and it is
    // gone where no remover could ever take it (no locks kept).
    struct stat own, named;
    if (fstat(fileno(held), &own) == 0 && lstat(path, &named) == 0 && same_file(own, named)) unlink(path);
    std::fclose(held);
}

bool os_is_device(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

int64_t os_regular_file_size(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) ? int64_t(status.st_size) : -1;
}

bool os_file_local_time(const char* path, std::tm& local) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    const std::time_t written = status.st_mtime;
    return localtime_r(&written, &local) != nullptr;
}

bool os_replace_file(const char* from, const char* to) {
    if (std::rename(from, to) != 0) return failed();
    // The folder's entry is what a power cut would lose.
    std::string folder = to;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

namespace {

std::atomic<bool> sync_broken{false};

}  // namespace

void os_break_next_sync() { sync_broken = true; }

bool os_sync_file(std::FILE* file) {
    if (std::fflush(file) != 0) return failed();
    const int fd = sync_broken.exchange(false) ? -1 : fileno(file);
    // Devices and pipes have nothing to sync.
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) return true;
    return fsync(fd) == 0 || failed();
}

bool os_file_read_only(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

bool os_remove_file(const char* path) { return unlink(path) == 0 || failed(); }

namespace {

// A stream into a held file's descriptor that fails every write reaching
// past its first good_bytes: a full disk, which still lets bytes it has be
// written again.
struct failing_file_t {
    int fd;
    int64_t good_bytes;
};

ssize_t failing_read(void* cookie, char* buffer, size_t n) {
    return read(static_cast<failing_file_t*>(cookie)->fd, buffer, n);
}

ssize_t failing_write(void* cookie, const char* buffer, size_t n) {
    auto* file = static_cast<failing_file_t*>(cookie);
    const off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || int64_t(n) > file->good_bytes - int64_t(at)) {
        errno = ENOSPC;
        return 0;  // what glibc's streams take for a failed write
    }
    return write(file->fd, buffer, n);
}

int failing_seek(void* cookie, off64_t* offset, int whence) {
    const off_t at = lseek(static_cast<failing_file_t*>(cookie)->fd, off_t(*offset), whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

// The descriptor is the held stream's.
int failing_close(void* cookie) {
    delete static_cast<failing_file_t*>(cookie);
    return 0;
}

}  // namespace

std::FILE* os_open_failing_stream(std::FILE* held, bool, int64_t good_bytes) {
    auto* cookie = new failing_file_t{fileno(held), good_bytes};
    std::FILE* file = fopencookie(cookie, "w+", {failing_read, failing_write, failing_seek, failing_close});
    if (!file) failing_close(cookie);
    return file;
}

// Its writes reach the file as they are made.
void os_settle_failing_stream(std::FILE*, std::FILE*, int64_t) {}

bool os_file_stamp(const char* path, os_file_stamp_t& stamp) {
    stamp = os_file_stamp_t{};
    struct stat status;
    if (stat(path, &status) != 0) return false;
    stamp.modified = int64_t(status.st_mtim.tv_sec) * 10000000 + int64_t(status.st_mtim.tv_nsec) / 100;
    stamp.size = int64_t(status.st_size);
    stamp.volume = int64_t(uint64_t(status.st_dev) & INT64_MAX);
    stamp.index = int64_t(uint64_t(status.st_ino) & INT64_MAX);
    return true;
}

std::vector<os_dir_entry_t> os_find_files(const char* pattern) {
    std::vector<os_dir_entry_t> entries;
    std::string text = pattern;
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    std::string name_pattern = text.substr(folder.size());
    if (name_pattern.empty()) return entries;

    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return entries;
    while (dirent* entry = readdir(dir)) {
        if (!wildcard_match(name_pattern, entry->d_name)) continue;
        std::string full = folder + entry->d_name;
        entries.push_back({entry->d_name, is_directory(full)});
    }
    closedir(dir);
    return entries;
}

// There is no shell to hand documents to on a POSIX build: always refused.
bool os_shell_execute(void*, const char*, const char*, const char*, bool) { return false; }

int32_t os_logical_processors() {
    // The processors this process may run on: one held to some of them sizes
    // its thread pools to those.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 0;
}

uint64_t os_usable_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? uint64_t(pages) * uint64_t(page_size) : 0;
}

uint64_t os_available_memory() {
    // The kernel's own estimate of what can be had without swapping.
    if (std::FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, info))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(info);
        if (found) return uint64_t(kib) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? uint64_t(pages) * uint64_t(page_size) : 0;
}

void* os_allocate_large(size_t bytes) {
    if (bytes < min_huge_block) return std::malloc(bytes ? bytes : 1);
    const size_t size = whole_huge_pages(bytes);
    if (size < bytes || size + huge_page < size) return nullptr;
    // Mapped a page longer than needed, then trimmed to the boundary.
    void* mapped = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + huge_page - 1) & ~uintptr_t(huge_page - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (const size_t tail = start + huge_page - aligned) munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // only a wish: the block works without
#endif
    return block;
}

void os_free_large(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < min_huge_block) std::free(block);
    else munmap(block, whole_huge_pages(bytes));
}

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool valid_utf8(const char* text) {
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c;) {
        const unsigned char lead = *c;
        int more = 0;
        uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07u;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            return false;
        }
        ++c;
        for (int i = 0; i < more; ++i, ++c) {
            if ((*c & 0xC0u) != 0x80u) return false;
            code = code << 6 | (*c & 0x3Fu);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
    }
    return true;
}

bool copy_if_utf8(const char* text, std::string& out) {
    if (!text || !valid_utf8(text)) return false;
    out = text;
    return true;
}

}  // namespace

bool os_file_names_equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool os_ansi_to_utf8(const char* text, std::string& out) { return copy_if_utf8(text, out); }

bool os_utf8_to_ansi(const char* text, std::string& out) { return copy_if_utf8(text, out); }

// Large blocks are fresh mappings of the system's usual pages, which it
// zeroes page by page: asking for 2 MB pages here would have the writer
// of each page wait for the system to compact memory to find one.
void* os_allocate_zeroed(size_t bytes) {
    if (bytes < min_huge_block) return std::calloc(bytes ? bytes : 1, 1);
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void os_free_zeroed(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < min_huge_block)
        std::free(block);
    else
        munmap(block, bytes);
}
