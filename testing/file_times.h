#pragma once
// Test support: setting a file's last write time to the 100 ns step, in the
// units and epoch os_file_stamp reads it in (finer than std::filesystem
// sets it on Windows).

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

inline bool set_file_write_time(const std::string& path, int64_t modified) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME time;
    time.dwLowDateTime = DWORD(uint64_t(modified) & 0xFFFFFFFFu);
    time.dwHighDateTime = DWORD(uint64_t(modified) >> 32);
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return set;
#else
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = 0;
    times[1].tv_sec = time_t(modified / 10000000);
    times[1].tv_nsec = long(modified % 10000000) * 100;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}
