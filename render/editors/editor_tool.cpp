/*
 * Turns mouse capture on for the tool's window, or releases it.
 */
#include "render/editors/editor_tool.h"

#include "ui/wnd.h"

void lvx_editor_tool_c::set_capture(bool on) {
    if (!on) {
        ReleaseCapture();
        return;
    }
    if (window && window->hwnd) SetCapture(window->hwnd);
}
