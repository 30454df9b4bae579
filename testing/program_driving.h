#pragma once
// Test support for tests that drive the render station program's windows:
// message pumping with limits, and Unix build paths as Windows paths.
// Windows only.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/hang_guard.h"

// Unix paths of the build reach Windows programs through drive Z.
inline std::string windows_path(const std::filesystem::path& path) {
    std::string text = std::filesystem::absolute(path).generic_string();
    if (!text.empty() && text[0] == '/') text = "Z:" + text;
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// The frame of a copied sample scene: the sample's shape at a sixth of its
// 640 x 480 pixels.
constexpr int32_t sample_copy_width = 256, sample_copy_height = 192;

// The sample scene (folder sample_dir) copied into parent/name, where its
// outputs may land, rendering one pass instead of its eight at the size
// above.
inline std::filesystem::path copy_sample_scene(const char* sample_dir, const char* parent, const char* name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(fs::path(parent) / name);
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    fs::copy(sample_dir, folder, fs::copy_options::recursive);
    const fs::path scene = folder / "scene.lvx";
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("max_passes 8", "max_passes 1");
    replace("width 640", "width " + std::to_string(sample_copy_width));
    replace("height 480", "height " + std::to_string(sample_copy_height));
    std::ofstream(scene) << text;
    return folder;
}

// Handles this thread's messages for that many milliseconds.
inline void pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    } while (int32_t(GetTickCount() - end) < 0);
}

// Pumps until the condition holds; false once the test's hang guard
// (testing/hang_guard.h) has passed and the condition, asked once more,
// still does not hold.
template <class F>
bool pump_until(F condition) {
    while (hang_guard_left_ms() > 0) {
        if (condition()) return true;
        pump(20);
    }
    return condition();
}

// Handles this thread's messages until the quit message, whose code it
// returns; -1 when none has come within the test's hang guard.
inline int32_t pump_until_quit() {
    const DWORD end = GetTickCount() + DWORD(hang_guard_left_ms());
    while (int32_t(GetTickCount() - end) < 0) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return int32_t(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return -1;
}
