#include "testing/failing_save.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// The system's words for the error, without the closing full stop and line
// end, as saves give them.
std::string system_words(DWORD code) {
    char text[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && std::strchr("\r\n .", words.back())) words.pop_back();
    return words;
}
#endif

}  // namespace

std::string failing_write_words() {
#ifdef _WIN32
    return system_words(ERROR_ACCESS_DENIED);
#else
    return std::strerror(ENOSPC);
#endif
}

std::string disk_full_words() {
#ifdef _WIN32
    return system_words(ERROR_DISK_FULL);
#else
    return std::strerror(ENOSPC);
#endif
}
