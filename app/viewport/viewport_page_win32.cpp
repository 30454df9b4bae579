#include "app/viewport/viewport_page.h"

#include <algorithm>
#include <memory>

#include "app/doc.h"
#include "app/lx.h"
#include "app/scene_pages.h"
#include "app/trace_win32.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_actions.h"
#include "ozmsdk_hal.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "ui/layout.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

HINSTANCE instance_of(lx_c* app) { return app ? app->instance : GetModuleHandleA(nullptr); }

std::atomic<int32_t> engine_threads{0};

// The page's texts when an engine did not start, and while a stopping one
// has not ended (while one starts, its start_progress).
constexpr const char* not_started_text = "The 3D viewport's engine did not start (see the render log)";
constexpr const char* stopping_text = "Stopping the 3D viewport...";
constexpr const char* closing_text = "Closing: waiting for the 3D viewport's engine to stop...";
constexpr const char* not_stopped_text =
    "The 3D viewport's engine has not stopped yet; Start waits for it (see the render log)";
// The page's timers of the stop's and the close's limits (the toolkit's
// own timer is 123).
constexpr UINT_PTR stop_limit_timer = 124;
constexpr UINT_PTR close_limit_timer = 125;

void say_not_stopped(lx_c* app, int32_t waited_ms) {
    if (app)
        app->log().warning("the 3D viewport's engine has not stopped %d ms after \"exit\"; it is left running",
                           waited_ms);
}

// The engine thread's start-up, one back end.
int ignite(lx_engine_c& engine, OZMSDK_HAL hal, HWND window) {
    return engine.ignition(instance_of(engine.app), 0, hal, OZMSDK_SPEC_AUTODETECT, OZMSDK_MSAA_NONE, window);
}

}  // namespace

lx_engine_c::lx_engine_c(lx_c* application, lx_viewport_c* viewport) : app(application), window(viewport) {}

bool lx_engine_c::init() {
    section = new os_main_c(app, window);
    add_section(section);
    return true;
}

lx_viewport_c::lx_viewport_c(lx_c* application, lx_viewport_page_c* owner) : app(application), page(owner) {}

int32_t lx_viewport_c::engines_running() { return engine_threads.load(std::memory_order_acquire); }

void lx_viewport_c::thread_body() {
    auto* made = new lx_engine_c(app, this);
    engine = made;
    // Direct3D 9 first, as the viewport draws there; the ray-traced back
    // end when that is missing or its start-up fails, so the scene still
    // shows. A second ignition deletes the first engine (and any section
    // it made) on this thread, its window with it.
    int result = OZMSDK_IGNITION_FAILED;
    if (ozmsdk_hal_c::available_dx9()) result = ignite(*made, OZMSDK_HAL_DX9C, hwnd);
    if (result != OZMSDK_IGNITION_OK) {
        // The render log takes lines from any thread.
        if (const auto use = link.use(); use.get())
            use.get()->log().printf("3D viewport: Direct3D 9 did not start; the scene shows ray-traced");
        section.store(nullptr, std::memory_order_release);
        made->section = nullptr;
        if (ignite(*made, OZMSDK_HAL_RTRT, hwnd) != OZMSDK_IGNITION_OK) {
            if (const auto use = link.use(); use.get())
                use.get()->log().warning("the 3D viewport's engine did not start");
        }
    }
    section.store(nullptr, std::memory_order_release);
    // The engine's windows and device go on the thread they belong to.
    delete made;
    engine = nullptr;
    engine_threads.fetch_sub(1, std::memory_order_acq_rel);
    engine_done.store(true, std::memory_order_release);
    PostMessageA(hwnd, LX_WM_VIEWPORT_STATE, 0, 0);
}

void lx_viewport_c::stop_thread() {
    if (!thread || stop_engine(stop_wait_ms)) return;
    say_not_stopped(app, stop_wait_ms);
}

void lx_viewport_c::request_exit() {
    if (!thread || exit_queued) return;
    if (app && app->doc()) app->doc()->queue_action(std::make_unique<lx_action_console_c>(app, this, "exit"));
    exit_queued = true;
    exit_queued_at = GetTickCount();
}

bool lx_viewport_c::stop_engine(int32_t limit_ms) {
    request_exit();
    // The engine thread sends messages to this thread's windows (its window
    // is a child of this one): they are handled while waiting, input and
    // posted messages wait.
    const DWORD start = GetTickCount();
    while (thread && !engine_done.load(std::memory_order_acquire)) {
        if (int32_t(GetTickCount() - start) >= limit_ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return finish();
}

bool lx_viewport_c::finish() {
    if (!thread) return true;
    if (!engine_done.load(std::memory_order_acquire)) return false;
    join_thread(thread);
    close_thread(thread);
    thread = nullptr;
    // Moves queued after "exit" have no engine left to run them.
    if (app && app->doc()) app->doc()->run_actions(false);
    return true;
}

LRESULT lx_viewport_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != LX_WM_VIEWPORT_STATE) return win32_wnd_c::on_message(message, wparam, lparam);
    // The engine's window came: it may have been made at a size this
    // window has left since.
    RECT client{};
    GetClientRect(hwnd, &client);
    fit_engine_window(client.right, client.bottom);
    // A stopping window goes once its engine has: the page deletes it, not
    // this handler.
    if (engine_done.load(std::memory_order_acquire) && page && page->stopping.get() == this)
        PostMessageA(page->hwnd, LX_WM_VIEWPORT_ENDED, 0, 0);
    // A window left running has no page, and may outlive the application.
    if (page) page->engine_state_changed(this);
    if (page && app) app->update_cmd_ui();
    return 1;
}

void lx_viewport_c::wm_timer(uintptr_t) {
    if (!page || page->viewport != this) return;
    page->share_view();
    page->show_start_progress();
}

void lx_viewport_c::wm_size(int32_t type, int32_t width, int32_t height) {
    win32_wnd_c::wm_size(type, width, height);
    fit_engine_window(width, height);
}

void lx_viewport_c::fit_engine_window(int32_t width, int32_t height) {
    // The engine's window belongs to its thread: moved without waiting
    // for that thread, it reports its new size to its back end there.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

lx_viewport_page_c::lx_viewport_page_c(lx_c* app)
    : lx_viewport_host_c(app, true), select_tool(app, this), focus_tool(app, this) {}

lx_viewport_page_c::~lx_viewport_page_c() {
    stop();
    // The document lets the scene go once the pages have gone: an engine
    // still running on it is waited for, its "exit" queued, for what is
    // left of its stop's limit and close_wait_ms more.
    if (stopping) {
        const int32_t wait_ms = close_wait_left_ms();
        if (!stopping->stop_engine(wait_ms)) abandon_stopping(wait_ms);
    }
    stopping.reset();
    for (int32_t i = 0; i < LX_VIEWPORT_COMMAND_COUNT; ++i) {
        cmd_ui_c& command = lx_viewport_command(LX_VIEWPORT_COMMAND(i));
        if (command.user_data == this) command.user_data = nullptr;
    }
}

int32_t lx_viewport_page_c::close_wait_left_ms() const {
    const int32_t since_exit = int32_t(GetTickCount() - stopping->exit_queued_at);
    return std::max(stopping->stop_wait_ms - since_exit, 0) + close_wait_ms;
}

void lx_viewport_page_c::abandon_stopping(int32_t waited_ms) {
    lx_viewport_c* left = stopping.release();  // read by its engine thread to its end
    // Out of the page's windows: destroying them would wait on the engine's
    // window, a child of this one, whose thread is held.
    if (left->hwnd) SetParent(left->hwnd, HWND_MESSAGE);
    left->page = nullptr;
    const bool scene_free = left->link.cut(read_wait_ms);
    lx_doc_c* doc = application ? application->doc() : nullptr;
    if (!scene_free && doc) doc->leave_engine_at_close();
    if (application)
        application->log().warning(
            "the 3D viewport's engine has still not stopped %d ms after the Viewport page closed; it is left "
            "running, cut off from the program%s",
            waited_ms,
            scene_free ? "" : ", with the scene it is drawing kept in memory");
}

void lx_viewport_page_c::build_toolbar() {
    select_tool.create(176, "Select", "Select object");
    focus_tool.create(274, "Focus", "Dolly focus / View DOF");
    page_toolbar.add(&lx_viewport_command(LX_CMD_VPT_ON));
    page_toolbar.add(&lx_viewport_command(LX_CMD_VPT_OFF));
    page_toolbar.add_separator();
    page_toolbar.add(&lx_viewport_command(LX_CMD_VPT_GET_CAM));
    page_toolbar.add(&lx_viewport_command(LX_CMD_VPT_SET_CAM));
    page_toolbar.add_separator();
    page_toolbar.add(&select_tool);
    page_toolbar.add(&focus_tool);
    page_toolbar.add(&lx_viewport_command(LX_CMD_VPT_SKY));
}

void lx_viewport_page_c::layout(win32_layout_c& vertical) {
    for (int32_t i = 0; i < LX_VIEWPORT_COMMAND_COUNT; ++i)
        lx_viewport_command(LX_VIEWPORT_COMMAND(i)).user_data = this;
    host.create(instance_of(application), hwnd, "", OZMSDK_WND_CHILD);
    vertical.add(host.hwnd, 0, 4, 100, 100, 50, 0, 0);
    win32_show(host.hwnd, 1);
    note.create(instance_of(application), host.hwnd, "", WIN32_STATIC_PLAIN | WIN32_STATIC_CENTER);
    win32_show(note.hwnd, 0);
}

win32_wnd_c* lx_viewport_page_c::window_3d() const { return viewport && viewport->hwnd ? viewport : nullptr; }

void lx_viewport_page_c::set_tool(win32_tool_c* tool) {
    if (!viewport || viewport->tool == tool) return;
    viewport->set_tool(tool);
    share_view();
    if (application) application->update_cmd_ui();
}

void lx_viewport_page_c::share_view() {
    if (!viewport) return;
    viewport->show_sky.store(show_sky, std::memory_order_relaxed);
    viewport->focus_plane.store(viewport->tool == &focus_tool, std::memory_order_relaxed);
    viewport->selected.store(application && application->page_obj ? application->page_obj->current : nullptr,
                             std::memory_order_relaxed);
    lx_doc_c* doc = application ? application->doc() : nullptr;
    lvx_scene_c* scene = doc && doc->engine() ? &doc->engine()->scene() : nullptr;
    viewport->palette.refresh(scene);
    viewport->object_views.refresh(scene);
    if (scene) viewport->atmosphere.refresh(scene->atmosphere);
}

os_main_c* lx_viewport_page_c::section() const {
    // Once the window shows its first frame of the scene: the page and its
    // commands hear of the section together.
    return viewport && window_shown ? viewport->running_section() : nullptr;
}

void lx_viewport_page_c::start() {
    // An engine still stopping reads the document and drains its queue.
    if (viewport || stopping || !host.hwnd) return;
    auto* window = new lx_viewport_c(application, this);
    if (!window->create(instance_of(application), host.hwnd, "ozm", OZMSDK_WND_CHILD_BORDER)) {
        delete window;
        return;
    }
    // Moves left from an engine that ended meanwhile have no window to run on.
    if (application && application->doc()) application->doc()->run_actions(false);
    viewport = window;
    window_shown = false;
    // The 3D window fills the page's content window as that follows the
    // page: at once, for the engine to start at its size, and hidden under
    // the note until the engine has presented a frame that shows the scene.
    auto* fill = new win32_vlist_c;
    fill->add(window->hwnd, 0, 4, 100, 100, 50, 0, 0);
    host.attach(fill);
    if (window->tool != &select_tool) window->set_tool(&select_tool);
    share_view();
    engine_threads.fetch_add(1, std::memory_order_acq_rel);
    if (!window->start_thread()) engine_threads.fetch_sub(1, std::memory_order_acq_rel);
    win32_set_timer(window->hwnd, 20);
    progress_shown = window->start_progress.text();
    show_note(progress_shown.c_str());
    if (application) application->update_cmd_ui();
}

void lx_viewport_page_c::engine_state_changed(lx_viewport_c* window) {
    if (window != viewport || window_shown) return;
    if (window->running_section()) {
        window_shown = true;
        // The note goes and the window shows in its place without a redraw,
        // so that the page keeps the note's pixels there until the engine's
        // thread paints its window, at its next frame: that may take
        // seconds, and nothing here waits for that thread (Wine's window
        // changes wait for it while its window shows, so the note goes
        // first). The window is then invalidated, not erased.
        const UINT unpainted = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW;
        SetWindowPos(note.hwnd, nullptr, 0, 0, 0, 0, unpainted | SWP_NOZORDER | SWP_HIDEWINDOW);
        SetWindowPos(window->hwnd, HWND_TOP, 0, 0, 0, 0, unpainted | SWP_SHOWWINDOW);
        RedrawWindow(window->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        show_note(nullptr);
    } else if (window->engine_done.load(std::memory_order_acquire)) {
        show_note(not_started_text);
    }
}

void lx_viewport_page_c::show_start_progress() {
    if (!viewport || window_shown || !note.hwnd || viewport->engine_done.load(std::memory_order_acquire)) return;
    std::string text = viewport->start_progress.text();
    if (text == progress_shown) return;
    progress_shown = std::move(text);
    SetWindowTextA(note.hwnd, progress_shown.c_str());
}

void lx_viewport_page_c::stop() {
    if (!viewport) return;
    std::unique_ptr<lx_viewport_c> window(viewport);
    viewport = nullptr;
    show_note(nullptr);  // a starting note too
    host.attach(nullptr);
    win32_kill_timer(window->hwnd);
    window->set_tool(nullptr);
    window->request_exit();
    if (!window->finish()) {
        // The engine ends at its next frame, or later on a busy machine:
        // the window stays, hidden, and goes when the engine thread says it
        // has ended, without the GUI thread waiting for it.
        ShowWindow(window->hwnd, SW_HIDE);
        stopping = std::move(window);
        show_note(stopping_text);
        SetTimer(hwnd, stop_limit_timer, UINT(std::max(stopping->stop_wait_ms, 0)), nullptr);
    }
    if (application) application->update_cmd_ui();
}

LRESULT lx_viewport_page_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != LX_WM_VIEWPORT_ENDED) return lx_viewport_host_c::on_message(message, wparam, lparam);
    if (stopping && stopping->finish()) {
        KillTimer(hwnd, stop_limit_timer);
        KillTimer(hwnd, close_limit_timer);
        stopping.reset();
        show_note(nullptr);
        if (application) application->update_cmd_ui();
        if (closing && application) application->resume_close();
    }
    return 1;
}

bool lx_viewport_page_c::hold_close() {
    if (!stopping) return false;
    if (closing) return true;
    closing = true;
    // As long as a page deleted at once would wait.
    KillTimer(hwnd, stop_limit_timer);
    SetTimer(hwnd, close_limit_timer, UINT(close_wait_left_ms()), nullptr);
    show_note(closing_text);
    if (application) {
        if (lx_tab_c* tab = application->page_tab.get()) {
            for (int32_t i = 0; i < tab->count(); ++i)
                if (tab->items[size_t(i)].page == this && tab->current != i) tab->select(i);
        }
        application->log().printf("Closing: waiting for the 3D viewport's engine to stop");
    }
    return true;
}

void lx_viewport_page_c::end_session() {
    stop();
    if (stopping) stopping->stop_engine(close_wait_left_ms());
}

void lx_viewport_page_c::wm_timer(uintptr_t id) {
    if (id == close_limit_timer) {
        KillTimer(hwnd, close_limit_timer);
        if (!stopping) return;
        const int32_t waited_ms = int32_t(GetTickCount() - stopping->exit_queued_at);
        if (stopping->finish()) {
            stopping.reset();
        } else {
            abandon_stopping(waited_ms);
        }
        if (application) application->resume_close();
        return;
    }
    if (id != stop_limit_timer) return lx_viewport_host_c::wm_timer(id);
    KillTimer(hwnd, stop_limit_timer);
    if (!stopping || stopping->engine_done.load(std::memory_order_acquire)) return;
    // Still reading the document: Start waits for it.
    show_note(not_stopped_text);
    say_not_stopped(application, stopping->stop_wait_ms);
}

void lx_viewport_page_c::show_note(const char* text) {
    if (!note.hwnd) return;
    if (!text) {
        win32_show(note.hwnd, 0);
        if (!viewport) {
            host.attach(nullptr);
            return;
        }
        auto* fill = new win32_vlist_c;
        fill->add(viewport->hwnd, 0, 4, 100, 100, 50, 0, 0);
        host.attach(fill);
        return;
    }
    SetWindowTextA(note.hwnd, text);
    auto* fill = new win32_vlist_c;
    fill->add(note.hwnd, 0, 4, 100, 100, 50, 0, 0);
    host.attach(fill);
    win32_show(note.hwnd, 1);
    // Painted at once: a page shown meanwhile would be an empty one.
    UpdateWindow(note.hwnd);
}

lx_viewport_host_c* lx_make_viewport_page(lx_c* app) { return new lx_viewport_page_c(app); }

lx_viewport_page_c* lx_viewport_page(lx_c* app) {
    return app && app->page_tab ? static_cast<lx_viewport_page_c*>(app->page_tab->viewport_page) : nullptr;
}
