#pragma once
// The program's Viewport page: Start opens a child window and a thread that
// runs a real-time engine in it until Stop; the page's commands and mouse
// tools reach the engine thread through the document's action queue.
// GUI thread unless a comment says otherwise.

#include "app/page.h"
#include "app/viewport/viewport_tools.h"
#include "ozmsdk_engine.h"

class os_main_c;
class lx_viewport_c;

// The engine of the viewport thread; init adds the drawing section.
class lx_engine_c : public ozmsdk_engine_c {
public:
    lx_engine_c(lx_c* app, lx_viewport_page_c* page);
    // Engine thread, after start-up and before the first frame.
    bool init() override;
    bool dispose() override { return true; }

    lx_c* app;
    lx_viewport_page_c* page;
    os_main_c* section = nullptr;  // owned by the engine once added
};

// The 3D window, titled "ozm": its worker thread runs the engine.
class lx_viewport_c : public win32_wnd_c {
public:
    lx_viewport_c(lx_c* app, lx_viewport_page_c* page);

    // Worker thread: ignition, then engine_done.
    void thread_body() override;
    // Queues "exit" and waits for the engine thread, then deletes the engine.
    void stop_thread() override;

    lx_c* app;
    lx_viewport_page_c* page;
    lx_engine_c* engine = nullptr;  // owned
    volatile bool engine_done = false;
};

class lx_viewport_page_c : public lx_page_c {
public:
    explicit lx_viewport_page_c(lx_c* app);
    ~lx_viewport_page_c() override;

    const char* name() const override { return " Viewport "; }
    void build_toolbar() override;
    void layout(win32_layout_c& vertical) override;
    void stop() override;

    // The tool becomes the 3D window's current tool; the buttons follow.
    void set_tool(win32_tool_c* tool);

    lx_viewport_c* viewport = nullptr;  // owned; the 3D window while it runs
    bool show_sky = false;              // read by the engine thread
    win32_wnd_c host;
    lx_tool_vp_select_c select_tool;
    lx_tool_vp_dolly_focus_c focus_tool;
};
