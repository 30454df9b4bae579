#include "foundation/os.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

int32_t os_tick_ms() { return int32_t(uint32_t(uint64_t(monotonic_ns() / 1000000))); }

int64_t os_perf_counter() { return monotonic_ns(); }

int64_t os_perf_frequency() { return 1000000000; }

bool os_make_directories(const char* path) {
    std::string full = path;
    if (full.empty()) return false;
    // Each prefix ending before a separator is a parent to create first.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '/') continue;
        std::string part = full.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return is_directory(full);
}

int os_chdir(const char* path) { return chdir(path) == 0 ? 0 : -1; }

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
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 0;
}

uint64_t os_usable_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? uint64_t(pages) * uint64_t(page_size) : 0;
}
