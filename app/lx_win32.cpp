#include "app/lx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app/content_row.h"
#include "app/context_page.h"
#include "app/context_view_win32.h"
#include "app/doc.h"
#include "app/page.h"
#include "app/render_page.h"
#include "app/scene_pages.h"
#include "app/statusbar.h"
#include "app/trace_win32.h"
#include "foundation/clock.h"
#include "foundation/cpu.h"
#include "foundation/path.h"
#include "render/editors/editor_map.h"
#include "render/editors/editors.h"
#include "render/editors/explorers.h"
#include "render/editors/material_preview_threads.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "ui/hand_off.h"
#include "ui/layout_list.h"
#include "ui/least_size.h"
#include "ui/pblock/pchange.h"
#include "ui/tab.h"
#include "ui/wnd_calls.h"

const char* const LX_APPLICATION_TITLE = "LUMIVEXON solo SP2 (x64)";
const char* const LX_LEGAL_LINE = "(c) Quorvane. All rights reserved.";
const char* const LX_LEGAL_LINE_2 = "LUMIVEXON is a trademark of Quorvane.";
const char* const LX_WEB_ADDRESS = "www.example.com";

namespace {

// The start-up scene beside the program's folder.
constexpr const char* startup_scene = "%s\\..\\scene\\scene.lvx";

// The status bar follows background work this often.
constexpr UINT_PTR job_timer = 0x4A0B;
constexpr UINT job_tick_ms = 250;

// Standard error when the program was started with one (a console or a
// pipe); a program started from the desktop has none.
HANDLE standard_error() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// This run's outputs and frames from the command line into the scene. An
// option its row cannot hold, or an empty output path, is refused, and then
// the run renders nothing: the scene's own outputs and frames would stand
// in, overwriting the files of earlier runs. The refusal's words, else empty.
str_c take_command_line_options(const win32_cmd_line_c& line, pblock_c& output) {
    const struct {
        const char* name;
        int32_t row, switch_row, on;
        const char* holds;
    } options[] = {
        {"rgb", OUTPUT_RGB, OUTPUT_USE_RGB, 1, "an output path"},
        {"dsi", OUTPUT_DSI, OUTPUT_USE_DSI, 1, "an output path"},
        // An empty sequence renders as an empty typed one does, the render
        // log saying so when the render starts.
        {"seq", OUTPUT_SEQUENCE, OUTPUT_ANIMATION, ANIMATION_SEQUENCE, "a frame sequence"},
    };
    for (const auto& option : options) {
        const char* text = line.option(option.name);
        if (!text) continue;
        if (!*text && option.row != OUTPUT_SEQUENCE)
            return str_c("-%s: is empty, not %s: nothing renders", option.name, option.holds);
        if (!output.set_text(option.row, text))
            return str_c("-%s: has %d characters, more than the %d %s holds: nothing renders", option.name,
                         int(std::strlen(text)), int(pdata_text_max), option.holds);
        output.set_int(option.switch_row, option.on);
    }
    return {};
}

}  // namespace

int32_t lx_message_box(win32_app_c* app, HWND owner, const char* text, int32_t style) {
    if (app) return style == LX_MSB_FAILURE ? app->failure_box(text) : app->messagebox(text, style);
    if (style == LX_MSB_FAILURE) return win32_failure_box(owner, text, LX_APPLICATION_TITLE);
    return win32_messagebox(owner, text, LX_APPLICATION_TITLE, style);
}

lx_c::lx_c(HINSTANCE app_instance, HICON app_icon, int32_t mode)
    : win32_app_sdi_c(app_instance, LX_APPLICATION_TITLE, app_icon),
      ui_mode(mode),
      statusbar(std::make_unique<lx_statusbar_c>()),
      render_log(std::make_unique<trace_win32_c>()),
      view(std::make_unique<lx_context_view_win32_c>(this)),
      render_host(std::make_unique<lx_context_c>(view.get(), mode == LX_UI_MODE_FULL)),
      quit_when_idle(command_line.has_switch("quit")),
      // Told from the work's thread; the window may not exist yet, or no
      // more: the message is then lost and the work's end found by wait.
      job(std::make_unique<background_job_c>([this] {
          if (hwnd) PostMessageA(hwnd, LX_WM_JOB, 0, 0);
      })) {
    win32_set_priority(*this, true);
    editors_install();
    // A picked map file is read off the window thread. The rows that show
    // the map follow its arrival, and Start and Resume, which wait for it,
    // come back.
    previous_reader = bitmap_reader();
    bitmap_set_reader({win32_hand_off, [this](lvx_submap_c& submap, const char* refused, const char* reasons) {
                           editor_map_read_arrived(submap, refused, reasons);
                           update_cmd_ui();
                       }});
    render_log->set_mirror(standard_error());
    document = std::make_unique<lx_doc_c>(this, render_host.get(), render_log.get());
    // The pages show the scene's blocks and the 3D viewport draws its
    // meshes: opening another scene takes them down (the viewport stopped
    // first) before the scene goes; rebuild_ui builds them for the new one.
    doc()->before_close = [this] { destroy_pages(); };
    // The load takes a while on a busy machine: the window shows itself,
    // and what it is doing, before that instead of a black frame. A load
    // that fails says so before its message box.
    doc()->before_load = [this] {
        statusbar->show_note(LX_STATUS_LOADING);
        if (hwnd) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    doc()->after_failed_load = [this] {
        build_log_page();
        statusbar->show_note(LX_STATUS_LOAD_FAILED);
    };
    // What the user changes on the pages and in the editors is the scene's:
    // the document has unsaved changes from then on.
    previous_change_hook = pchange_set_hook([this] {
        if (doc()->scene_loaded()) doc()->mark_modified();
    });
}

lx_c::~lx_c() {
    // The work may read the scene, the host and the log that go below.
    const bool work_left = job->left_running();
    job.reset();
    pchange_set_hook(std::move(previous_change_hook));
    bitmap_set_reader(std::move(previous_reader));
    destroy_pages();
    doc()->before_close = nullptr;
    doc()->before_load = nullptr;
    doc()->after_failed_load = nullptr;
    if (work_left) {
        // Work left running still may: they stay for the process's end,
        // telling the windows nothing more.
        view->detach();
        render_log->set_notify(nullptr, 0);
        (void)document.release();
        (void)render_host.release();
        (void)view.release();
        (void)render_log.release();
        return;
    }
    // The document ends a render still running; the host, the view and the
    // log it uses go after it.
    document.reset();
    render_host.reset();
}

lx_doc_c* lx_c::doc() { return static_cast<lx_doc_c*>(document.get()); }

lx_context_page_c* lx_c::context_page() { return page_tab ? page_tab->context_page : nullptr; }
lx_blending_page_c* lx_c::blending_page() { return page_tab ? page_tab->blending_page : nullptr; }

int32_t lx_c::wm_initdialog() {
    render_log->set_notify(hwnd, LX_WM_LOG);
    content.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    toolbar.create_for_app(this, hwnd, 1);
    statusbar->create(instance, hwnd);

    auto* column = new win32_vlist_c;
    column->add(toolbar.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 40, 0, 0, 0);
    column->add(content.hwnd, 0, 0, 0, 0, 50, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 2, 0, 0, 0);
    column->add(statusbar->hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 16, 0, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 2, 0, 0, 0);
    attach(column);

    build_toolbar();
    ShowWindow(toolbar.hwnd, SW_SHOW);
    ShowWindow(statusbar->hwnd, SW_SHOW);
    ShowWindow(hwnd, command_line.has_switch("minimized") ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED);
    return 1;
}

int32_t lx_c::splash_ms() { return command_line.has_switch("scene") ? 0 : 5000; }

void lx_c::on_startup() {
    const char* given = command_line.option("scene");
    if (given && !*given) {
        // The start-up scene would stand in, writing its outputs over
        // those of earlier runs: the log page alone says why.
        build_log_page();
        fail_command_line("-scene: is empty, not a scene path: nothing renders");
        return;
    }
    str_c path = given ? str_c("%s", given) : str_c(startup_scene, module_directory.c_str());
    path_to_active_os(path.data());
    startup_load = true;
    open_scene(path.c_str());
}

bool lx_c::open_scene(const char* given) {
    str_c path;
    if (!document->open_begin(given, path)) return false;
    if (doc()->before_load) doc()->before_load();
    // Shared by the work and its completion, which runs after the work.
    auto read = std::make_shared<lx_scene_read_t>();
    const str_c at = path;
    const bool started = run_in_background(
        LX_STATUS_LOADING,
        [read, at](progress_c& progress) {
            *read = lx_doc_c::read_scene(at.c_str(), &progress);
            // A cancelled read's scene is never taken.
            return !progress.cancelled();
        },
        [this, read, at] { scene_read(at.c_str(), std::move(*read)); });
    if (started) return true;
    scene_read(path.c_str(), lx_doc_c::read_scene(path.c_str(), nullptr));
    return doc()->scene_loaded();
}

void lx_c::save_scene() {
    str_c path;
    if (!document->save_begin(path)) return;
    // Shared by the work and its completion, which runs after the work.
    auto write = std::make_shared<lx_scene_write_t>(doc()->begin_save(path.c_str()));
    saving_scene = true;
    const auto saved = [this, write, path] {
        saving_scene = false;
        document->save_end(path.c_str(), doc()->end_save(std::move(*write)));
        if (std::exchange(close_after_save, false)) {
            // The close goes on, and may be refused or kept from there.
            statusbar->show_close(title_before_close.c_str());
            if (hwnd) PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
        }
    };
    const auto work = [write](progress_c& progress) {
        // A scene that was written is in place, whatever was asked since.
        return lx_doc_c::write_scene(**write, &progress) || !progress.cancelled();
    };
    if (*write && run_in_background(LX_STATUS_SAVING_SCENE, work, saved)) return;
    if (*write) lx_doc_c::write_scene(**write, nullptr);
    saved();
}

void lx_c::scene_read(const char* path, lx_scene_read_t read) {
    const bool startup = startup_load;
    startup_load = false;
    if (!document->open_end(path, doc()->take_scene(path, std::move(read)))) {
        // Its message has told the file and why, once.
        if (startup && quit_when_idle) quit(LX_EXIT_LOAD_FAILED);
        return;
    }
    const str_c refused =
        startup ? take_command_line_options(command_line, doc()->engine()->scene().output_block) : str_c();
    rebuild_ui();
    if (!refused.empty())
        fail_command_line(refused.c_str());
    else if (startup && command_line.has_switch("start"))
        run_command_line_render();
}

bool lx_c::run_in_background(const char* label, work_t work, background_job_c::completion_t completion) {
    // Cancelled work's results go nowhere: its completion would tell of a
    // failure nobody asked about.
    auto heard = [this, completion = std::move(completion)] {
        if (!completion_dropped && !job->progress().cancelled() && completion) completion();
    };
    auto gave_up = std::make_shared<bool>(false);
    const auto told = [gave_up, work = std::move(work)](progress_c& progress) { *gave_up = !work(progress); };
    if (!job->start(label, told, std::move(heard))) return false;
    job_gave_up = std::move(gave_up);
    job_start_tick = get_tick_count();
    job_log_pace.begin(job_start_tick);
    note_before_job = statusbar->note();
    job_note.clear();
    job_label.set(label);
    render_log->printf("%s", label);
    if (hwnd) SetTimer(hwnd, job_timer, job_tick_ms, nullptr);
    show_job();
    enable_pages(false);
    update_cmd_ui();
    return true;
}

void lx_c::wm_timer(uintptr_t id) {
    if (id == job_timer) show_job();
}

void lx_c::show_job() {
    // Once the work has returned, what it showed last (the frame's figures
    // of a loaded frame) stays.
    if (!job->busy() || job->work_ended()) return;
    const int32_t now = get_tick_count();
    const str_c text = lx_job_status(job->label(), job->progress(), int32_t(uint32_t(now) - uint32_t(job_start_tick)));
    statusbar->show_note(text.c_str());
    job_note = text;
    const int32_t percent = job->progress().percent();
    statusbar->progress[1].set_pos(percent < 0 ? 0 : percent);
    // The running figure goes to standard error (a command-line run is
    // watched there), not into the log list.
    if (job_log_pace.due(now)) render_log->mirror_line(text.c_str());
}

void lx_c::job_gone(const char* how) {
    if (hwnd) KillTimer(hwnd, job_timer);
    statusbar->progress[1].set_pos(0);
    if (std::strcmp(statusbar->note().c_str(), job_note.c_str()) == 0) statusbar->show_note(note_before_job.c_str());
    const double seconds = double(int32_t(uint32_t(get_tick_count()) - uint32_t(job_start_tick))) / 1000.0;
    render_log->printf("%s %s (%.1f s)", job_label.c_str(), how, seconds);
}

void lx_c::job_ended() {
    if (!job->busy() || !job->work_ended()) return;
    job_gone(*job_gave_up ? "cancelled" : "ended");
    job->finish();
    // The completion may have started the next job, or ended the program.
    if (job->busy()) return;
    if (held_close) {
        stop_pages();
        resume_close();
        return;
    }
    enable_pages(doc()->idle());
    update_cmd_ui();
}

void lx_c::run_command_line_render() {
    render_host->clear(true);
    if (!doc()->start_render(true)) fail_command_line("the render could not be started");
}

void lx_c::fail_command_line(const char* why) {
    render_log->error("%s", why);
    if (quit_when_idle) quit(LX_EXIT_LOAD_FAILED);
}

void lx_c::rebuild_ui() {
    destroy_pages();
    build_pages();
    for (lx_page_c* page : side_pages())
        if (page) page->reload();
    log_banner();
    if (ui_mode != LX_UI_MODE_RENDER) {
        pblock_c& render = doc()->engine()->scene().render_block;
        render.set_int(RENDER_CPU_THREADS, cpu_threads);
        render.refresh_control(RENDER_CPU_THREADS);
    }
    update_cmd_ui();
    statusbar->show_note(LX_STATUS_READY);
}

void lx_c::build_pages() {
    page_tab = std::make_unique<lx_tab_c>(this);
    side_tabs = std::make_unique<win32_tab_c>();
    side_tabs->create_tabs(instance, content.hwnd, 0);
    page_tab->create_tabs(instance, content.hwnd, 0);

    content.attach(new lx_content_row_c(side_tabs->hwnd, page_tab->hwnd));

    page_ren = new lx_page_ren_c(this);
    if (ui_mode == LX_UI_MODE_FULL) {
        page_obj = new lx_page_obj_c(this);
        page_cam = new lx_page_cam_c(this);
        page_env = new lx_page_env_c(this);
        page_mat = new lx_page_mat_c(this);
    }
    int64_t id = 1;
    for (lx_page_c* page : side_pages())
        if (page) add_side_page(*page, id++);

    page_tab->add_context_page();
    if (ui_mode == LX_UI_MODE_FULL) {
        page_tab->add_blending_page();
        page_tab->add_viewport_page();
    }
    if (page_tab->count() > 0) page_tab->select(0);
    ShowWindow(page_tab->hwnd, SW_SHOW);
    show_pages();
}

void lx_c::build_log_page() {
    destroy_pages();
    side_tabs = std::make_unique<win32_tab_c>();
    side_tabs->create_tabs(instance, content.hwnd, 0);
    auto* row = new win32_hlist_c;
    row->add(side_tabs->hwnd, 0, 0, 0, 0, 50, 0, 0);
    content.attach(row);
    page_ren = new lx_page_ren_c(this, ui_mode, nullptr);
    add_side_page(*page_ren, 1);
    show_pages();
}

void lx_c::add_side_page(lx_page_c& page, int64_t id) {
    page.create(instance, side_tabs->hwnd, page.name(), OZMSDK_WND_CHILD);
    page.create_layout();
    side_tabs->add_page(true, page.name(), &page, id);
}

void lx_c::show_pages() {
    render_log->bind(&page_ren->log_list, &statusbar->progress[0]);
    if (side_tabs->count() > 0) side_tabs->select(0);
    ShowWindow(side_tabs->hwnd, SW_SHOW);
    ShowWindow(content.hwnd, SW_SHOW);
}

void lx_c::stop_pages() {
    if (page_tab) {
        for (lx_page_c* page : page_tab->pages)
            if (page) page->stop();
    }
}

void lx_c::destroy_pages() {
    stop_pages();
    if (content.hwnd) ShowWindow(content.hwnd, SW_HIDE);
    content.attach(nullptr);
    render_log->bind(nullptr, nullptr);
    side_tabs.reset();
    page_ren = nullptr;
    page_obj = nullptr;
    page_cam = nullptr;
    page_env = nullptr;
    page_mat = nullptr;
    page_tab.reset();
}

void lx_c::log_banner() {
    trace_c& out = *render_log;
    out.printf("[B]%s", title.c_str());
    out.printf(" ");
    cpu_identify();
    detect_logical_processors(&out);
    cpu_threads = logical_processor_count() > 0 ? logical_processor_count() : 1;
    set_material_preview_threads(cpu_threads);
    out.printf(" ");
    out.printf("[B]System defaulted to %d CPU thread(s)", int(cpu_threads));
    out.printf(" ");
}

bool lx_c::close_refused() {
    if (doc()->idle()) return false;
    // A command-line run asks to close once the render is over; the state
    // may not be back at idle yet: ask again later.
    const char* refusal = "LUMIVEXON cannot be closed while a render is in progress";
    if (quit_when_idle) {
        render_log->printf("%s", refusal);
    } else {
        refusal_box(refusal);
    }
    return true;
}

int32_t lx_c::close_code() const {
    return quit_when_idle && render_log->errors_logged() > 0 ? LX_EXIT_RENDER_ERRORS : LX_EXIT_CLOSED;
}

bool lx_c::may_end() {
    // A value typed and not yet taken is an edit the question must know of.
    win32_commit_typing();
    if (close_refused()) return false;
    // Unsaved changes: save, drop or stay. A command-line run has nobody to
    // ask and changes nothing itself.
    return quit_when_idle || document->query_close();
}

void lx_c::on_end(int32_t id) {
    if (id != OZMSDK_DLG_CANCEL) return;
    if (held_close) {
        close_again();
        return;
    }
    // What is left unsaved is known once the save has ended: the close, with
    // its question, comes after it.
    if (saving_scene) {
        // A save is not cancelled: a close again only waits with it.
        if (!close_after_save) {
            title_before_close = statusbar->title();
            statusbar->show_close(LX_STATUS_CLOSE_AFTER_SAVE);
            render_log->printf("[Y]Closing once %s has ended", job->label());
        }
        close_after_save = true;
        return;
    }
    if (!may_end()) return;
    held_close = close_code();
    // The pages let go of the frame and the scene once the background work
    // that uses them has ended (job_ended).
    if (busy()) {
        take_no_commands();
        statusbar->show_close(LX_STATUS_CLOSE_CANCELS);
        render_log->printf("[Y]Closing once %s has ended; close again to cancel it", job->label());
        return;
    }
    stop_pages();
    resume_close();
}

void lx_c::close_again() {
    // A close held by pages' own work (an engine stopping) keeps its limits.
    if (!busy()) return;
    // Work that has returned, its end message still on its way, just ends.
    if (job->work_ended()) {
        job_ended();
        return;
    }
    if (!job->cancelled()) {
        job->cancel();
        statusbar->show_close(LX_STATUS_CLOSE_QUITS);
        render_log->printf("[Y]Cancelling %s; close again to quit without waiting for it", job->label());
        return;
    }
    leave_job();
    job_gone("left running");
    stop_pages();
    resume_close();
}

void lx_c::leave_job() {
    render_log->warning("%s did not end when asked to and was left running", job_label.c_str());
    job->leave();
    left_work = true;
}

void lx_c::resume_close() {
    if (!held_close) return;
    // Work in the background ends first; its end goes on with the close.
    if (busy()) {
        take_no_commands();
        return;
    }
    // The windows stay and paint while a page's work ends (an engine
    // stopping): each page that holds the close says what it waits for.
    if (page_tab) {
        for (lx_page_c* page : page_tab->pages) {
            if (page && page->hold_close()) {
                take_no_commands();
                return;
            }
        }
    }
    quit(*held_close);
}

void lx_c::take_no_commands() {
    // The guard and the question have passed for the document as it is:
    // an edit now would be lost without a question, a render would run on
    // past the end. Disabled parents keep the mouse and the keys from
    // every control they hold; the focus leaves them first.
    SetFocus(hwnd);
    EnableWindow(toolbar.hwnd, FALSE);
    EnableWindow(content.hwnd, FALSE);
    enable_pages(false);
}

bool lx_c::query_end_session() {
    // A close under way has had its guard and its question.
    if (held_close) return true;
    // The scene being saved: its end leaves the document clean (or says why
    // not), and the question asks about what is left. A save that does not
    // end by then is waited for or left by end_session, never asked about.
    if (saving_scene && !job->wait_for(session_job_wait_ms)) return true;
    return may_end();
}

void lx_c::end_session() {
    // From now on the program only ends: a close coming later asks nothing.
    if (!held_close) held_close = close_code();
    // Nobody is there to hear how the work went. A save may still end
    // whole within the first wait; work that does not end even when asked
    // to (a file on a network that hangs) must not hold the log-off.
    completion_dropped = true;
    if (busy()) {
        const std::shared_ptr<bool> gave_up = job_gave_up;
        const char* how = nullptr;
        if (!job->wait_for(session_job_wait_ms)) {
            job->cancel();
            if (!job->wait_for(session_cancel_wait_ms)) {
                leave_job();
                how = "left running";
            }
        }
        job_gone(how ? how : *gave_up ? "cancelled" : "ended");
    }
    doc()->end_render();
    if (page_tab) {
        for (lx_page_c* page : page_tab->pages)
            if (page) page->end_session();
    }
    quit(*held_close);
}

std::array<lx_page_c*, 5> lx_c::side_pages() const { return {page_ren, page_obj, page_cam, page_env, page_mat}; }

void lx_c::notify_pages(int32_t code, int32_t a, int32_t b) {
    for (lx_page_c* page : side_pages())
        if (page) page->notify(code, a, b);
}

void lx_c::enable_pages(bool enabled) {
    // A render of an animation ends on another frame than it started.
    if (enabled) show_current_frame();
    for (lx_page_c* page : side_pages())
        if (page) page->allow_edits(enabled);
}

void lx_c::show_current_frame() {
    for (lx_scene_page_c* page : {static_cast<lx_scene_page_c*>(page_obj), static_cast<lx_scene_page_c*>(page_cam)})
        if (page) page->follow_frame();
}

LRESULT lx_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (win32_keep_least_size(hwnd, message, lparam, LX_LEAST_CLIENT_WIDTH, LX_LEAST_CLIENT_HEIGHT)) return 0;
    switch (message) {
    // The main window is a dialog: its answers go through DWLP_MSGRESULT.
    case WM_QUERYENDSESSION:
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, query_end_session() ? TRUE : FALSE);
        return TRUE;
    case WM_ENDSESSION:
        if (wparam) end_session();
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
    case LX_WM_VIEW:
        view->on_posted();
        return 1;
    case LX_WM_LOG:
        render_log->drain();
        return 1;
    case LX_WM_JOB:
        job_ended();
        return 1;
    default:
        return win32_app_sdi_c::on_message(message, wparam, lparam);
    }
}

int32_t lx_c::doc_message(const char* text, int32_t style) {
    // A failure goes to the log as well, on one line (so does every text of
    // a command-line run, whose boxes nobody answers): it is the one report
    // of a failed load, which keeps its errors for it, in the window's log
    // and on standard error alike.
    if (style == DOC_MSB_FAILURE || quit_when_idle) {
        std::string line = text;
        for (size_t at = line.find("\n\n"); at != std::string::npos; at = line.find("\n\n", at))
            line.replace(at, 2, ": ");
        std::replace(line.begin(), line.end(), '\n', ' ');
        render_log->error("%s", line.c_str());
    }
    if (!quit_when_idle) return win32_app_sdi_c::doc_message(text, style);
    // Nobody answers a box during a command-line run: the answer is the one
    // that changes nothing.
    return style == DOC_MSB_YESNOCANCEL ? DOC_ANSWER_CANCEL : DOC_ANSWER_OK;
}

bool lx_c::doc_file_dialog(str_c& out, const char* filter, const char* extension, bool save) {
    if (quit_when_idle) return false;
    if (save) return win32_app_sdi_c::doc_file_dialog(out, filter, extension, save);
    // Scenes open in the folder a scene was last opened from.
    explorer_lvx_c scenes;
    if (!scenes.open_dialog(instance, hwnd, "Open a .LVX scene")) return false;
    out = scenes.path;
    return true;
}
