/*
 * Default behaviour for a mouse tool: the constructor loads three stock system cursors, every
 * event handler does nothing, the cursor is the arrow and map_point passes client coordinates
 * through unchanged, so a subclass overrides only the events it uses.
 */
#include "ui/tool.h"

// A null instance loads shared system cursors, which are never destroyed.
win32_tool_c::win32_tool_c()
    : arrow_cursor(LoadCursorA(nullptr, IDC_ARROW)),
      cross_cursor(LoadCursorA(nullptr, IDC_CROSS)),
      move_cursor(LoadCursorA(nullptr, IDC_SIZEALL)) {}

void win32_tool_c::on_attach() {}
void win32_tool_c::on_detach() {}
void win32_tool_c::paint(HDC) {}
void win32_tool_c::lbutton_down(int32_t, POINT) {}
void win32_tool_c::lbutton_up(int32_t, POINT) {}
void win32_tool_c::lbutton_dblclk(int32_t, POINT) {}
void win32_tool_c::mbutton_down(int32_t, POINT) {}
void win32_tool_c::mbutton_up(int32_t, POINT) {}
void win32_tool_c::mbutton_dblclk(int32_t, POINT) {}
void win32_tool_c::rbutton_down(int32_t, POINT) {}
void win32_tool_c::rbutton_up(int32_t, POINT) {}
void win32_tool_c::rbutton_dblclk(int32_t, POINT) {}
void win32_tool_c::mouse_move(int32_t, POINT) {}
void win32_tool_c::mouse_wheel(int32_t, POINT, int32_t) {}
void win32_tool_c::key_down(LPARAM, int32_t) {}
void win32_tool_c::key_up(LPARAM, int32_t) {}
void win32_tool_c::timer(uintptr_t) {}
HCURSOR win32_tool_c::cursor() { return arrow_cursor; }
void win32_tool_c::map_point(POINT& out, POINT client) { out = client; }
