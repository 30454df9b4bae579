#include "foundation/os.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <utility>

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

namespace {

thread_local os_error_t last_error;

std::string system_words(DWORD code) {
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    return n ? std::string(text, n) : "system error " + std::to_string(code);
}

bool failed(DWORD code) {
    last_error = {int64_t(code), system_words(code)};
    return false;
}

bool failed_in_words(DWORD code, const char* words) {
    last_error = {int64_t(code), words};
    return false;
}

// The path as the wide calls take it at any length: whole, behind the
// prefix that lifts MAX_PATH. Empty when it cannot be made.
std::wstring long_path(const char* path) {
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return {};
    full.resize(length);
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

bool os_make_directories(const char* path) {
    // The shell wants a fully qualified path with backslashes.
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (n == 0) return failed(GetLastError());
    if (n >= MAX_PATH) return failed(ERROR_FILENAME_EXCED_RANGE);
    int result = SHCreateDirectoryExA(nullptr, full, nullptr);
    if (result == ERROR_SUCCESS) return true;
    if (result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) return failed(DWORD(result));
    DWORD attributes = GetFileAttributesA(full);
    return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
           failed_in_words(DWORD(result), "a file of that name is in the way");
}

int os_chdir(const char* path) { return SetCurrentDirectoryA(path) ? 0 : -1; }

os_error_t os_last_error() { return last_error; }

os_error_t os_stream_error() {
    // The system's own code where it refused, which says more than errno.
    const unsigned long code = _doserrno;
    if (code != 0) return {int64_t(code), system_words(DWORD(code))};
    return {errno, std::strerror(errno)};
}

os_error_t os_stream_write_error(std::FILE* file) {
    const os_error_t c_library = os_stream_error();  // before the calls below set errno
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK) {
        // A few of the C library's buffers: a disk that takes them has room
        // again. Each write goes on where the last one ended, as the C
        // library's would.
        static const char zeros[65536] = {};
        LARGE_INTEGER end{};
        for (int piece = 0; piece < 16 && SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_END); ++piece) {
            DWORD taken = 0;
            if (!WriteFile(handle, zeros, sizeof zeros, &taken, nullptr)) {
                const DWORD code = GetLastError();
                return {int64_t(code), system_words(code)};
            }
        }
    }
    return c_library;
}

std::FILE* os_create_held_file(const char* path, bool text, const char* like, bool& taken) {
    taken = false;
    const std::wstring wide = long_path(path);
    if (wide.empty()) {
        failed(ERROR_INVALID_NAME);
        return nullptr;
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (like) {
        const std::wstring model = long_path(like);
        const DWORD own = model.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(model.c_str());
        constexpr DWORD kept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (own != INVALID_FILE_ATTRIBUTES && !(own & FILE_ATTRIBUTE_DIRECTORY) && (own & kept)) attributes = own & kept;
    }
    // Open without sharing but for reading (the tests' failing stream) and
    // for the move at the end: os_remove_unheld_file opens it with no
    // sharing at all, which fails while this handle lives. Not inherited
    // (no security attributes).
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        failed(code);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), (text ? _O_TEXT : _O_BINARY) | _O_NOINHERIT);
    std::FILE* file = fd >= 0 ? _fdopen(fd, text ? "w+t" : "w+b") : nullptr;
    if (file) return file;
    last_error = {errno, std::strerror(errno)};
    if (fd >= 0) _close(fd);
    else CloseHandle(handle);
    DeleteFileW(wide.c_str());
    return nullptr;
}

bool os_remove_unheld_file(const char* path, const std::function<void()>& first) {
    const std::wstring wide = long_path(path);
    // Opened without sharing: a held file is open in the process holding it.
    // A link is opened as itself, and a folder not at all.
    HANDLE handle = wide.empty() ? INVALID_HANDLE_VALUE
                                 : CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool removed = GetFileInformationByHandle(handle, &information) &&
                   !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                   GetFileType(handle) == FILE_TYPE_DISK;
    if (removed && first) first();
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = removed && SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
    return removed;
}

void os_release_held_file(std::FILE* held, const char* path) {
    // Let go first: a file removed while open keeps its name from the next
    // maker until it is closed. Files are always held here, so another's
    // file made at the name meanwhile is held and stays.
    std::fclose(held);
    os_remove_unheld_file(path);
}

bool os_is_device(const char* path) {
    // A pipe is never opened to be asked: that would connect to it.
    if (std::strncmp(path, "\\\\.\\", 4) == 0 || std::strncmp(path, "//./", 4) == 0) return true;
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

int64_t os_regular_file_size(const char* path) {
    if (os_is_device(path)) return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool os_file_local_time(const char* path, std::tm& local) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    SYSTEMTIME universal, here;
    // The zone's rule for that day, not today's bias.
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        !FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &here))
        return false;
    local = std::tm{};
    local.tm_year = here.wYear - 1900;
    local.tm_mon = here.wMonth - 1;
    local.tm_mday = here.wDay;
    local.tm_hour = here.wHour;
    local.tm_min = here.wMinute;
    local.tm_sec = here.wSecond;
    local.tm_wday = here.wDayOfWeek;
    local.tm_isdst = -1;
    return true;
}

namespace {

std::function<void()> replace_refused;

}  // namespace

void os_on_replace_refused(std::function<void()> call) { replace_refused = std::move(call); }

bool os_replace_file(const char* from, const char* to) {
    // Named in words of our own: the system's texts for these two say
    // nothing of the file being marked or held.
    if (os_file_read_only(to)) return failed_in_words(ERROR_ACCESS_DENIED, "the file is read-only");
    const std::wstring source = long_path(from), target = long_path(to);
    if (source.empty() || target.empty()) return failed(ERROR_INVALID_NAME);
    // A target open anywhere, however shared, cannot be replaced (Wine says
    // access denied). Others open files for a moment (another save looking
    // at what its target is, a virus scanner, an indexer): the move is tried
    // again for about a second before the file counts as held open, the save
    // fails and the old file stays.
    DWORD code = 0;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        code = GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
        if (!held || attempt == 100) break;
        if (replace_refused) replace_refused();
        Sleep(attempt < 10 ? 1 : 10);
    }
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        return failed_in_words(code, "the file is open in another program");
    if (code == ERROR_ACCESS_DENIED) return failed_in_words(code, "the file is open in another program, or protected");
    return failed(code);
}

namespace {

std::atomic<bool> sync_broken{false};

}  // namespace

void os_break_next_sync() { sync_broken = true; }

bool os_sync_file(std::FILE* file) {
    if (std::fflush(file) != 0) {
        last_error = os_stream_error();
        return false;
    }
    const auto handle = sync_broken.exchange(false) ? nullptr : reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Devices and pipes have nothing to sync (Wine refuses NUL's).
    if (handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_DISK) return true;
    if (FlushFileBuffers(handle)) return true;
    const DWORD code = GetLastError();
    return failed(code ? code : DWORD(ERROR_INVALID_HANDLE));
}

bool os_file_read_only(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool os_remove_file(const char* path) {
    const std::wstring wide = long_path(path);
    if (wide.empty()) return failed(ERROR_INVALID_NAME);
    return DeleteFileW(wide.c_str()) || failed(GetLastError());
}

std::FILE* os_open_failing_stream(std::FILE* held, bool text, int64_t good_bytes) {
    // The held file through a handle without the right to write: the C
    // library buffers what it is given and fails where it hands it over.
    HANDLE reading = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(held))),
                         GetCurrentProcess(), &reading, FILE_GENERIC_READ, FALSE, 0))
        return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(reading), (text ? _O_TEXT : _O_BINARY) | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(reading);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, text ? "w+t" : "w+b");
    if (!file) {
        _close(fd);
        return nullptr;
    }
    // A page past good_bytes stays in the buffer: bytes past them may fail
    // at the last flush as well as at a write.
    std::setvbuf(file, nullptr, _IOFBF, size_t(std::clamp<int64_t>(good_bytes + 4096, 2, INT32_MAX)));
    return file;
}

void os_settle_failing_stream(std::FILE* stream, std::FILE* held, int64_t good_bytes) {
    // From now on through the held file's own handle, which may write.
    if (_ftelli64(stream) <= good_bytes) _dup2(_fileno(held), _fileno(stream));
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

// text read in one code page and written in the other; false when a
// character is not valid in the first or has no place in the second.
bool convert_text(const char* text, UINT from, UINT to, std::string& out) {
    if (!text) return false;
    const int wide_count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (wide_count <= 0) return false;
    std::wstring wide(size_t(wide_count), L'\0');
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text, -1, wide.data(), wide_count);
    // UTF-8 holds every character; it takes neither the flag nor the question.
    const bool exact = to != CP_UTF8;
    BOOL replaced = FALSE;
    const int count = WideCharToMultiByte(to, exact ? WC_NO_BEST_FIT_CHARS : 0, wide.c_str(), -1, nullptr, 0,
                                          nullptr, exact ? &replaced : nullptr);
    if (count <= 0 || replaced) return false;
    std::string converted(size_t(count), '\0');
    WideCharToMultiByte(to, exact ? WC_NO_BEST_FIT_CHARS : 0, wide.c_str(), -1, converted.data(), count, nullptr,
                        nullptr);
    converted.resize(size_t(count - 1));
    out = std::move(converted);
    return true;
}

}  // namespace

bool os_file_names_equal(const char* a, const char* b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

bool os_ansi_to_utf8(const char* text, std::string& out) { return convert_text(text, CP_ACP, CP_UTF8, out); }

bool os_utf8_to_ansi(const char* text, std::string& out) {
    return convert_text(text, CP_UTF8, GetACP() == CP_UTF8 ? CP_UTF8 : CP_ACP, out);
}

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
