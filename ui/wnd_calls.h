#pragma once
// Thin wrappers over the Win32 window calls that the toolkit uses; those
// that act on a window take its handle first.

#include <windows.h>

#include <cstdint>
#include <string>

constexpr UINT_PTR WIN32_WND_TIMER_ID = 123;        // the timer of win32_set_timer
constexpr int32_t WIN32_WINDOW_TEXT_SIZE = 513;     // at most 512 characters and the terminator

LRESULT win32_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HWND win32_get_dlg_item(HWND window, int32_t id);
// Timer WIN32_WND_TIMER_ID with the period in ms; it arrives as WM_TIMER.
void win32_set_timer(HWND window, uint32_t period_ms);
void win32_kill_timer(HWND window);
void win32_set_ctrl_id(HWND window, int32_t id);
int32_t win32_get_ctrl_id(HWND window);
HWND win32_get_parent(HWND window);
// At most 512 characters into out, which holds WIN32_WINDOW_TEXT_SIZE bytes.
void win32_get_window_text(HWND window, char* out);
// The whole text, however long.
std::string win32_window_text(HWND window);
void win32_set_window_text(HWND window, const char* text);
void win32_resize(HWND window, int32_t width, int32_t height);  // keeps position and z-order
void win32_set_pos(HWND window, int32_t x, int32_t y);          // keeps size and z-order
void win32_move(HWND window, int32_t x, int32_t y, int32_t width, int32_t height);  // with repaint
// A move that paints nothing and copies none of the window's old pixels;
// false when the window had that place already. Whoever moves a parent's
// children so repaints the parent with them once all have moved
// (win32_repaint_with_children): a paint between two moves, or pixels
// copied along, could show a row where it no longer is.
bool win32_move_unpainted(HWND window, int32_t x, int32_t y, int32_t width, int32_t height);
// The window and every window below it paint afresh, background included.
void win32_repaint_with_children(HWND window);
// 0 hides, 2 minimises, 3 maximises, any other value shows.
void win32_show(HWND window, int32_t how);
// Nothing for a handle that is no live window or one already in that state.
void win32_enable(HWND window, bool enabled);
bool win32_is_enabled(HWND window);
bool win32_is_window(HWND window);
// Width in the low 32 bits, height in the high 32 bits.
uint64_t win32_client_size(HWND window);
RECT win32_client_rect(HWND window);  // in screen coordinates
RECT win32_window_rect(HWND window);
RECT win32_screen_rect();  // the primary screen, at (0, 0)
void win32_destroy(HWND window);
// The whole client area, with background erase; nothing for a handle that
// is no live window.
void win32_invalidate(HWND window);
// The edit box of this thread that holds the keys, when typed into, tells
// its parent as if it lost them (EN_KILLFOCUS), so that a value bound to it
// takes what was typed before a command, a close or a page change reads it.
void win32_commit_typing();
