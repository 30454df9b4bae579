#include "foundation/os.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>

int32_t os_tick_ms() { return int32_t(GetTickCount()); }
int64_t os_tick_ms64() { return int64_t(GetTickCount64()); }

int64_t os_perf_counter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t os_perf_frequency() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

bool os_make_directories(const char* path) {
    // The shell wants a fully qualified path with backslashes.
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return false;
    int result = SHCreateDirectoryExA(nullptr, full, nullptr);
    if (result == ERROR_SUCCESS) return true;
    if (result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) return false;
    DWORD attributes = GetFileAttributesA(full);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int os_chdir(const char* path) { return SetCurrentDirectoryA(path) ? 0 : -1; }

bool os_create_new_file(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && CloseHandle(file);
}

namespace {

thread_local std::string last_error;

bool failed(DWORD code) {
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    last_error = n ? std::string(text, n) : "system error " + std::to_string(code);
    return false;
}

bool failed_errno() {
    last_error = std::strerror(errno);
    return false;
}

}  // namespace

bool os_replace_file(const char* from, const char* to) {
    // Named in words of our own: the system's texts for these two say
    // nothing of the file being marked or held.
    if (os_file_read_only(to)) {
        last_error = "the file is read-only";
        return false;
    }
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // A target open anywhere, however shared, cannot be replaced (Wine says
    // access denied): the save fails and the old file stays.
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
        last_error = "the file is open in another program";
        return false;
    }
    if (code == ERROR_ACCESS_DENIED) {
        last_error = "the file is open in another program, or protected";
        return false;
    }
    return failed(code);
}

bool os_sync_file(std::FILE* file) {
    if (std::fflush(file) != 0) return failed_errno();
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return failed_errno();
    return FlushFileBuffers(handle) || failed(GetLastError());
}

bool os_file_read_only(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool os_remove_file(const char* path) { return DeleteFileA(path) || failed(GetLastError()); }

std::string os_error_text() { return last_error; }

std::FILE* os_open_failing_file(const char* path, bool text, int64_t good_bytes) {
    // A handle without the right to write: the C library buffers the first
    // good_bytes, and its flush fails.
    HANDLE created = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return nullptr;
    CloseHandle(created);
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), text ? _O_TEXT : _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, text ? "w+t" : "w+b");
    if (!file) {
        _close(fd);
        return nullptr;
    }
    const int64_t buffer = std::clamp<int64_t>(good_bytes, 2, INT32_MAX);
    if (good_bytes == 0) std::setvbuf(file, nullptr, _IONBF, 0);
    else std::setvbuf(file, nullptr, _IOFBF, size_t(buffer));
    return file;
}

bool os_file_stamp(const char* path, os_file_stamp_t& stamp) {
    stamp = os_file_stamp_t{};
    // Opened for no access at all, folders too, whoever else has it open.
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        if (known) {
            stamp.modified =
                int64_t((uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
            stamp.size = int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
            stamp.volume = int64_t(info.dwVolumeSerialNumber);
            stamp.index = int64_t(((uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow) & INT64_MAX);
            return true;
        }
    }
    // A file that cannot be opened may still be seen: its version without
    // its identity.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    stamp.modified = int64_t((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
    stamp.size = int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return true;
}

std::vector<os_dir_entry_t> os_find_files(const char* pattern) {
    std::vector<os_dir_entry_t> entries;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return entries;
}

bool os_shell_execute(void* window, const char* verb, const char* file, const char* parameters, bool hidden) {
    HINSTANCE result = ShellExecuteA(static_cast<HWND>(window), verb, file, parameters, nullptr,
                                     hidden ? SW_HIDE : SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

int32_t os_logical_processors() {
    // Looked up by name: older systems lack it.
    using query_t = BOOL(WINAPI*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);
    HMODULE kernel = GetModuleHandleA("kernel32");
    FARPROC address = kernel ? GetProcAddress(kernel, "GetLogicalProcessorInformation") : nullptr;
    if (!address) return 0;
    auto query = reinterpret_cast<query_t>(reinterpret_cast<void*>(address));

    DWORD bytes = 0;
    query(nullptr, &bytes);
    if (bytes == 0) return 0;
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> records(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
    bytes = DWORD(records.size() * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (!query(records.data(), &bytes)) return 0;
    records.resize(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));

    // A processor shows up in its core's record and in each cache's: count it once.
    uint64_t processors = 0;
    for (const auto& record : records) processors |= uint64_t(record.ProcessorMask);
    // A process held to some processors (its starter's affinity, a job)
    // sizes its thread pools to those: more workers would only take turns.
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system) && (processors & allowed) != 0)
        processors &= allowed;
    return int32_t(std::popcount(processors));
}

uint64_t os_usable_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return std::min<uint64_t>(status.ullTotalPhys, status.ullAvailVirtual);
}

uint64_t os_available_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return std::min<uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

// Large pages on Windows need the right to lock pages in memory, which
// ordinary users do not hold: large arrays take the heap's pages.
void* os_allocate_large(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void os_free_large(void* block, size_t) { std::free(block); }

namespace {

// From here blocks are committed pages of their own, which the system
// zeroes as they are first touched.
constexpr size_t least_page_block = size_t{1} << 20;

}  // namespace

void* os_allocate_zeroed(size_t bytes) {
    if (bytes < least_page_block) return std::calloc(bytes ? bytes : 1, 1);
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void os_free_zeroed(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < least_page_block)
        std::free(block);
    else
        VirtualFree(block, 0, MEM_RELEASE);
}
