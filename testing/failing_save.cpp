#include "testing/failing_save.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

std::string failing_write_words() {
#ifdef _WIN32
    char text[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   ERROR_ACCESS_DENIED, 0, text, sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && std::strchr("\r\n .", words.back())) words.pop_back();
    return words;
#else
    return std::strerror(ENOSPC);
#endif
}
