#include "foundation/fs_path.h"

#include <windows.h>

#include <utility>

std::filesystem::path fs_path(const char* path) {
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    wide.resize(size_t(n - 1));
    return std::filesystem::path(std::move(wide));
}

bool fs_path_text(const std::filesystem::path& path, std::string& out) {
    const std::wstring& wide = path.native();
    const int length = int(wide.size());
    // A code page is asked whether each character has its place, with no
    // near one standing in; UTF-8 (which takes neither flag nor question)
    // lacks only a lone surrogate.
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL replaced = FALSE;
    if (utf8)
        replaced = length > 0 && WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0,
                                                     nullptr, nullptr) <= 0;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr, utf8 ? nullptr : &replaced);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, flags, wide.data(), length, text.data(), n, nullptr, nullptr);
    out = std::move(text);
    return !replaced;
}

bool temporary_folder(std::string& folder, std::string& why) {
    std::wstring wide(MAX_PATH + 1, L'\0');
    DWORD n = GetTempPathW(DWORD(wide.size()), wide.data());
    if (n > wide.size()) {
        wide.resize(n);
        n = GetTempPathW(DWORD(wide.size()), wide.data());
    }
    if (n == 0 || n >= wide.size()) {
        folder.clear();
        why = "the system names no temporary folder";
        return false;
    }
    wide.resize(n);
    if (fs_path_text(std::filesystem::path(wide), folder)) return true;
    // A name beyond the code page may have a short form within it (where
    // the volume keeps short names and the folder exists).
    std::wstring short_form(n + 1, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), short_form.data(), DWORD(short_form.size()));
    short_form.resize(length < short_form.size() ? length : 0);
    std::string text;
    if (!short_form.empty() && fs_path_text(std::filesystem::path(short_form), text)) {
        folder = std::move(text);
        return true;
    }
    why = "its name has characters the system's code page cannot hold";
    return false;
}
