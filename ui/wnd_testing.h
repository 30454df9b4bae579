#pragma once
// Test support for windows: a message pump with a deadline and a window
// that writes every handler call into a shared log, so the order of window,
// tool and block calls can be compared.

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/hang_guard.h"
#include "ui/wnd.h"

using call_log_t = std::vector<std::string>;

inline std::string log_line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

inline HINSTANCE test_instance() { return GetModuleHandleA(nullptr); }

// Asks for a 1 x 1 window: the client size (width, height) it keeps.
inline std::pair<LONG, LONG> client_after_shrinking(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// Dispatches this thread's messages (timers included) for ms milliseconds.
inline void pump_messages(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

// Dispatches this thread's messages until the condition holds; false once
// the test's hang guard has passed.
template <class F>
bool pump_messages_until(F condition) {
    while (!condition()) {
        if (hang_guard_left().count() == 0) return false;
        pump_messages(10);
    }
    return true;
}

// Puts the cursor at the screen point and dispatches messages until it has
// stayed there for 300 ms, so that the moves the system made of where it
// was before are handled; false when the desktop does not keep it there.
inline bool park_cursor(POINT at) {
    for (int attempt = 0; attempt < 20; attempt++) {
        SetCursorPos(at.x, at.y);
        bool stayed = true;
        for (int check = 0; check < 6 && stayed; check++) {
            pump_messages(50);
            POINT now{};
            GetCursorPos(&now);
            stayed = now.x == at.x && now.y == at.y;
        }
        if (stayed) return true;
    }
    return false;
}

// Keys typed into an edit box over all its text, as the user types them:
// the box marks itself modified (setting its text does not).
inline void type_text(HWND edit, const char* text) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    if (!*text) SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 0);
}

// The windows inside a window at every depth, in handle order: the same
// list before and after a change means no control was made or destroyed.
inline BOOL CALLBACK add_descendant(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}
inline std::vector<HWND> descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(window, add_descendant, LPARAM(&found));
    std::sort(found.begin(), found.end());
    return found;
}

inline int count_of(const call_log_t& log, const std::string& line) {
    int n = 0;
    for (const std::string& l : log) n += l == line;
    return n;
}

// Records the handlers; the double-click handlers keep the base's, so a
// double click shows up as the button-down it becomes.
class recording_wnd_c : public win32_wnd_c {
public:
    explicit recording_wnd_c(call_log_t& shared) : log(shared) {}

    void wm_close() override { log.push_back("window close"); }
    void wm_paint(HDC) override { log.push_back("window paint"); }
    void wm_command(int32_t code, int32_t id) override { log.push_back(log_line("window command %d %d", code, id)); }
    void wm_notify(int32_t id, NMHDR* header) override {
        log.push_back(log_line("window notify %d %d", id, int(header->code)));
    }
    void wm_hscroll(HWND, int32_t request) override { log.push_back(log_line("window hscroll %d", request)); }
    void wm_vscroll(HWND, int32_t request) override { log.push_back(log_line("window vscroll %d", request)); }
    void wm_mousewheel(int32_t keys, POINT p, int32_t delta) override {
        log.push_back(log_line("window wheel %d %ld,%ld %d", keys, p.x, p.y, delta));
    }
    void wm_lbuttondown(int32_t keys, POINT p) override { mouse("lbuttondown", keys, p); }
    void wm_lbuttonup(int32_t keys, POINT p) override { mouse("lbuttonup", keys, p); }
    void wm_rbuttondown(int32_t keys, POINT p) override { mouse("rbuttondown", keys, p); }
    void wm_rbuttonup(int32_t keys, POINT p) override { mouse("rbuttonup", keys, p); }
    void wm_mbuttondown(int32_t keys, POINT p) override { mouse("mbuttondown", keys, p); }
    void wm_mbuttonup(int32_t keys, POINT p) override { mouse("mbuttonup", keys, p); }
    void wm_mousemove(int32_t keys, POINT p) override { mouse("mousemove", keys, p); }
    void wm_mouseenter() override { log.push_back("window enter"); }
    void wm_mouseleave() override { log.push_back("window leave"); }
    void wm_mousehover() override { log.push_back("window hover"); }
    void wm_size(int32_t, int32_t width, int32_t height) override {
        log.push_back(log_line("window size %d %d", width, height));
    }
    void wm_timer(uintptr_t id) override { log.push_back(log_line("window timer %d", int(id))); }
    void wm_settext(const char* text) override { log.push_back(log_line("window settext %s", text)); }
    bool wm_setcursor(int32_t hit, int32_t) override {
        log.push_back(log_line("window setcursor %d", hit));
        return false;
    }
    void wm_keydown(LPARAM, int32_t key) override { log.push_back(log_line("window keydown %d", key)); }
    void wm_keyup(LPARAM, int32_t key) override { log.push_back(log_line("window keyup %d", key)); }

    call_log_t& log;

private:
    void mouse(const char* what, int32_t keys, POINT p) {
        log.push_back(log_line("window %s %d %ld,%ld", what, keys, p.x, p.y));
    }
};

// A hidden top-level window of the toolkit's class, 300 x 200 client pixels.
inline HWND make_test_popup(win32_wnd_c& object) {
    HWND window = object.create_window(test_instance(), nullptr, "test", 300, 200, OZMSDK_WND_POPUP_PLAIN);
    return window;
}
