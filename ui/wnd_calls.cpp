/*
 * Each wrapper forwards to one Win32 call or a short sequence of them and keeps no state between
 * calls. The few with logic skip dead handles or redundant work, or read rectangles back in screen
 * or parent coordinates. win32_move_unpainted and win32_repaint_with_children are meant as a pair:
 * many unpainted moves, then one repaint of the parent.
 */
#include "ui/wnd_calls.h"

#include <algorithm>
#include <cstring>

LRESULT win32_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(window, message, wparam, lparam);
}

HWND win32_get_dlg_item(HWND window, int32_t id) { return GetDlgItem(window, id); }

// Setting it again on the same window changes the period of that one timer, since SetTimer reuses
// the id.
void win32_set_timer(HWND window, uint32_t period_ms) { SetTimer(window, WIN32_WND_TIMER_ID, period_ms, nullptr); }

void win32_kill_timer(HWND window) { KillTimer(window, WIN32_WND_TIMER_ID); }

void win32_set_ctrl_id(HWND window, int32_t id) { SetWindowLongPtrA(window, GWLP_ID, id); }

int32_t win32_get_ctrl_id(HWND window) { return int32_t(GetWindowLongPtrA(window, GWLP_ID)); }

HWND win32_get_parent(HWND window) { return GetParent(window); }

void win32_get_window_text(HWND window, char* out) {
    out[0] = 0;
    GetWindowTextA(window, out, WIN32_WINDOW_TEXT_SIZE);
}

std::string win32_window_text(HWND window) {
    // Room for the reported length and the terminator, then cut to the count actually copied, so
    // no trailing zeros remain; an error leaves an empty string.
    std::string text(size_t(std::max(GetWindowTextLengthA(window), 0)) + 1, '\0');
    text.resize(size_t(std::max(GetWindowTextA(window, text.data(), int(text.size())), 0)));
    return text;
}

void win32_set_window_text(HWND window, const char* text) { SetWindowTextA(window, text); }

void win32_resize(HWND window, int32_t width, int32_t height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void win32_set_pos(HWND window, int32_t x, int32_t y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void win32_move(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    MoveWindow(window, x, y, width, height, TRUE);
}

bool win32_move_unpainted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    RECT now{};
    GetWindowRect(window, &now);
    // x and y are in the parent's client coordinates, so the screen rectangle is mapped there
    // before comparing.
    MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&now), 2);
    if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height)
        return false;
    SetWindowPos(window, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
    return true;
}

void win32_repaint_with_children(HWND window) {
    if (IsWindow(window))
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void win32_show(HWND window, int32_t how) {
    static const int commands[] = {SW_HIDE, SW_SHOW, SW_MINIMIZE, SW_MAXIMIZE};
    // Values outside 0..3, e.g. 7, fall back to SW_SHOW.
    ShowWindow(window, how >= 0 && how <= 3 ? commands[how] : SW_SHOW);
}

void win32_enable(HWND window, bool enabled) {
    // A window already so is left alone: a disable sends messages even
    // then, and the pages of the program are switched whole, hundreds of
    // controls at a time.
    if (IsWindow(window) && (IsWindowEnabled(window) != 0) != enabled) EnableWindow(window, enabled);
}

bool win32_is_enabled(HWND window) { return IsWindowEnabled(window) != 0; }

bool win32_is_window(HWND window) { return IsWindow(window) != 0; }

uint64_t win32_client_size(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    // Each half goes through uint32_t so a value never sign-extends into the other; 321 x 123
    // packs as 0x0000007B00000141.
    return uint64_t(uint32_t(rect.right - rect.left)) | uint64_t(uint32_t(rect.bottom - rect.top)) << 32;
}

RECT win32_client_rect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT win32_window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT win32_screen_rect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void win32_destroy(HWND window) { DestroyWindow(window); }

void win32_invalidate(HWND window) {
    if (IsWindow(window)) InvalidateRect(window, nullptr, TRUE);
}

void win32_commit_typing() {
    HWND box = GetFocus();
    char kind[16] = "";
    // Only a focused box of the Edit class counts; the class name is compared without case.
    if (!box || !GetClassNameA(box, kind, sizeof kind) || _stricmp(kind, "Edit") != 0) return;
    const HWND parent = GetParent(box);
    // EM_GETMODIFY tells whether the text changed; an untouched box sends nothing.
    if (!parent || !SendMessageA(box, EM_GETMODIFY, 0, 0)) return;
    // Carries the box's id and handle as a real loss of focus would.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(uint16_t(GetDlgCtrlID(box)), EN_KILLFOCUS), LPARAM(box));
}
