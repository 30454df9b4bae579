#pragma once
// The program's Viewport page: Start opens a child window and a thread that
// runs a real-time engine in it until Stop; the page's commands and mouse
// tools reach the engine thread through the document's action queue.
// GUI thread unless a comment says otherwise.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/viewport/viewport_atmosphere.h"
#include "app/viewport/viewport_link.h"
#include "app/viewport/viewport_object_views.h"
#include "app/viewport/viewport_palette.h"
#include "app/viewport/viewport_start_progress.h"
#include "app/viewport/viewport_tools.h"
#include "app/viewport_host.h"
#include "ui/static.h"
#include "ozmsdk_engine.h"

class os_main_c;
class lx_viewport_c;
class lx_viewport_page_c;
class lvx_object_c;

// Messages the engine thread posts to the 3D window.
enum LX_VIEWPORT_MESSAGE : UINT {
    LX_WM_VIEWPORT_STATE = WM_APP + 20,  // the section came or went: the buttons follow
    LX_WM_VIEWPORT_ENDED = WM_APP + 21,  // to the page: a stopping window's engine has ended
};

// The engine of the viewport thread; init adds the drawing section.
class lx_engine_c : public ozmsdk_engine_c {
public:
    lx_engine_c(lx_c* app, lx_viewport_c* window);
    // Engine thread, after start-up and before the first frame.
    bool init() override;
    bool dispose() override { return true; }

    lx_c* app;
    lx_viewport_c* window;
    os_main_c* section = nullptr;  // owned by the engine once added
};

// The 3D window, titled "ozm": its worker thread runs the engine. The
// window object outlives its engine thread, so the engine reads only what
// the window holds: the view flags, colours, views and sky the GUI thread
// hands over (share_view), the window's size, and through the link the
// application: its document's scene and action queue.
class lx_viewport_c : public win32_wnd_c {
public:
    lx_viewport_c(lx_c* app, lx_viewport_page_c* page);

    // Worker thread: ignition on Direct3D 9, on the ray-traced back end
    // when that cannot start; then the engine goes and engine_done is set.
    void thread_body() override;
    // stop_engine within stop_wait_ms; past it the render log says so and
    // the engine, which still has "exit" queued, is left running.
    void stop_thread() override;
    // Queues "exit" for the engine, once.
    void request_exit();
    // request_exit, then waits up to limit_ms, handling the messages the
    // engine thread sends meanwhile, until engine_done; then finish. True
    // when the engine has gone.
    bool stop_engine(int32_t limit_ms);
    // Once engine_done: the thread is joined (it has only to return) and
    // the actions queued for the engine after "exit" are dropped. False,
    // doing nothing, while the engine runs.
    bool finish();
    // LX_WM_VIEWPORT_STATE; once the engine has ended, the page hears of it.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    // The page's view handed over again, then the tool's tick.
    void wm_timer(uintptr_t id) override;
    // The engine's window fills this one.
    void wm_size(int32_t type, int32_t width, int32_t height) override;

    // Engine threads of any window that have not ended, those left running
    // cut off from the program included.
    static int32_t engines_running();

    // The drawing section once the engine has presented a frame that shows
    // the scene, else null.
    os_main_c* running_section() const { return section.load(std::memory_order_acquire); }

    lx_c* app;
    lx_viewport_page_c* page;
    // Made and, after its loop, deleted by the engine thread: its windows
    // and device belong to that thread. Read by the GUI thread only after
    // engine_done.
    lx_engine_c* engine = nullptr;
    std::atomic<bool> engine_done{false};
    // Written by the engine thread, read by the GUI thread.
    std::atomic<os_main_c*> section{nullptr};
    // What the engine does before its first picture; the page's note says it.
    viewport_start_progress_c start_progress;
    int32_t stop_wait_ms = 20000;
    // When "exit" was queued (GetTickCount).
    uint32_t exit_queued_at = 0;

    // Handed over by the GUI thread, read by the engine thread: the sky
    // dome, the focus plane (the Focus tool is current), the object
    // selected on the Objects page (compared, never followed), the
    // materials' colours, the objects' views and the atmosphere.
    std::atomic<bool> show_sky{false};
    std::atomic<bool> focus_plane{false};
    std::atomic<const lvx_object_c*> selected{nullptr};
    viewport_palette_c palette;
    viewport_object_views_c object_views;
    viewport_atmosphere_c atmosphere;
    // Everything the engine thread reads of the application goes through
    // it; cut when the engine is left running (the page's destructor).
    viewport_link_c<lx_c> link{app};

private:
    // The engine's window (this window's child) at the client size.
    void fit_engine_window(int32_t width, int32_t height);

    bool exit_queued = false;
};

// Identifiers of the page's commands.
enum LX_VIEWPORT_COMMAND : int32_t {
    LX_CMD_VPT_ON,
    LX_CMD_VPT_OFF,
    LX_CMD_VPT_GET_CAM,
    LX_CMD_VPT_SET_CAM,
    LX_CMD_VPT_SKY,
    LX_VIEWPORT_COMMAND_COUNT,
};

// The command singletons, with their icons, captions and tooltips; they
// act on the page that bound them (user data), and without one are
// disabled.
cmd_ui_c& lx_viewport_command(LX_VIEWPORT_COMMAND which);

class lx_viewport_page_c : public lx_viewport_host_c {
public:
    explicit lx_viewport_page_c(lx_c* app);
    // Stops a viewport still running, then unbinds the commands.
    ~lx_viewport_page_c() override;

    const char* name() const override { return " Viewport "; }
    void build_toolbar() override;
    void layout(win32_layout_c& vertical) override;
    // The Stop command, also at the program's exit and before another
    // scene is opened. It does not wait: the engine is asked to exit and the
    // window, hidden, is kept in stopping with the page saying so, until
    // the engine thread reports its end (LX_WM_VIEWPORT_ENDED); then the
    // window goes. Past the window's stop_wait_ms the render log and the
    // page say that the engine has not stopped.
    void stop() override;
    // The program's close waits, its windows working, while a stopped
    // engine has not ended: the page is brought forward saying so, and the
    // render log too. Past what is left of the stop's limit and
    // close_wait_ms more, the engine is left running (abandon_stopping) and
    // the close goes on.
    bool hold_close() override;
    // Stops the engine and waits for it here, as the destructor would, for
    // what is left of the stop's limit and close_wait_ms more; an engine
    // still running then ends with the process.
    void end_session() override;
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    // The stop's limit, and the close's.
    void wm_timer(uintptr_t id) override;
    // The running window's engine has presented a frame that shows the
    // scene (or ended without): the window shows in place of the starting
    // note.
    void engine_state_changed(lx_viewport_c* window);

    win32_wnd_c* window_3d() const override;
    void set_tool(win32_tool_c* tool) override;

    // The 3D window and its engine thread; the Select tool current.
    void start();
    // The section of the running engine once its window shows, or null.
    os_main_c* section() const;
    // Hands the view the engine draws to the running window: the sky flag,
    // whether the Focus tool is current, the Objects page's selection, the
    // materials' colours, the objects' views and the atmosphere. At Start,
    // on every change made here and on each timer tick (edits elsewhere).
    void share_view();
    // The starting note follows the running window's start_progress until
    // that window shows or its engine has ended (timer ticks).
    void show_start_progress();

    lx_viewport_c* viewport = nullptr;  // owned; the 3D window while it runs
    // A window whose engine has been asked to exit and has not ended yet:
    // hidden. Start waits for it, as it still reads the document. The scene
    // it reads stays until it has gone: the page's destructor, which runs
    // before the document lets the scene go, waits for it for what is left
    // of its stop_wait_ms and close_wait_ms more, then leaves it running cut
    // off from the program
    // (abandon), and a new page may start an engine of its own.
    std::unique_ptr<lx_viewport_c> stopping;
    int32_t close_wait_ms = 5000;
    // How long a frame under way when the engine is left running may take
    // to end: while it reads the scene, the scene is kept for it.
    int32_t read_wait_ms = 5000;
    // Shown in place of the 3D window while its engine starts, until it has
    // presented a frame that shows the scene, and while it stops.
    win32_static_c note;
    std::string progress_shown;  // the note's last start_progress text
    // The 3D window of the running engine is shown (a frame showing the
    // scene came).
    bool window_shown = false;
    // The program's close waits for stopping (hold_close).
    bool closing = false;
    bool show_sky = false;
    win32_wnd_c host;
    lx_tool_vp_select_c select_tool;
    lx_tool_vp_dolly_focus_c focus_tool;

private:
    // The note over the page's content window, or none (null): the running
    // 3D window once shown, else nothing.
    void show_note(const char* text);
    // The engine of stopping has outlasted every wait: it is cut off from
    // the application and left running, and the window object it reads to
    // its end is never deleted. A frame still drawing keeps the scene it
    // reads: the document then leaves it allocated when it closes.
    void abandon_stopping(int32_t waited_ms);
    // What is left of stopping's stop limit, and close_wait_ms more.
    int32_t close_wait_left_ms() const;
};

// The maker the program installs for the page tab.
lx_viewport_host_c* lx_make_viewport_page(lx_c* app);
// The Viewport page of the application's page tab, or null.
lx_viewport_page_c* lx_viewport_page(lx_c* app);
