#pragma once
// The mouse tool base of the renderer's editors: a toolkit tool that can
// hold the mouse for its window while a drag runs, so the drag goes on
// outside the window.

#include "ui/tool.h"

class lvx_editor_tool_c : public win32_tool_c {
public:
    // On: the mouse is captured for the window the tool is attached to
    // (for no window when it is attached to none). Off: released.
    void set_capture(bool on);
};
