#pragma once
// The page tab's Viewport page as the program's library sees it. The page
// lives in the viewport library, which links the engine and utility DLLs,
// so the tab builds it through a maker that the program installs at
// start-up; a program (or test) that installs none has no Viewport page.
// The viewport tools reach the page's 3D window through this interface.
// Windows only, GUI thread.

#include "app/page.h"

class lx_viewport_host_c : public lx_page_c {
public:
    using lx_page_c::lx_page_c;

    // The 3D window while the viewport runs, else null.
    virtual win32_wnd_c* window_3d() const = 0;
    // Makes the tool the 3D window's current tool, unless it is already.
    virtual void set_tool(win32_tool_c* tool) = 0;
};

using lx_viewport_maker_t = lx_viewport_host_c* (*)(lx_c* app);

// The maker of the full program's Viewport page; null removes it.
void lx_install_viewport_maker(lx_viewport_maker_t maker);
