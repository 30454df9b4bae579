#pragma once
// The render station program's application object: it owns the main
// window with its toolbar, content window and status bar, the pages and
// their tabs, the render log, the frame-buffer host and the document, and
// it carries out the command line. Windows only; everything here runs on
// the GUI thread unless a comment says otherwise.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/content_row.h"
#include "app/context.h"
#include "app/doc.h"
#include "app/job_status.h"
#include "app/sdi.h"
#include "foundation/background_job.h"
#include "render/material/bitmap_read.h"
#include "ui/pblock/pchange.h"
#include "ui/toolbar.h"

class lx_blending_page_c;
class lx_context_page_c;
class lx_context_view_win32_c;
class lx_doc_c;
class lx_page_c;
class lx_page_cam_c;
class lx_page_env_c;
class lx_page_mat_c;
class lx_page_obj_c;
class lx_page_ren_c;
class lx_statusbar_c;
class lx_tab_c;
class trace_win32_c;
class win32_explorer_c;
class win32_tab_c;

// The program's key in the registry (theme, remembered folders).
inline constexpr const char* LX_REGISTRY_KEY = "Quorvane.LVX";
// "LUMIVEXON solo SP2 (x64)": product and edition, service pack, platform.
extern const char* const LX_APPLICATION_TITLE;
extern const char* const LX_LEGAL_LINE;
extern const char* const LX_LEGAL_LINE_2;
extern const char* const LX_WEB_ADDRESS;

// The UI the program is built with: 0 the full program, 2 the render and
// context pages alone.
inline constexpr int32_t LX_UI_MODE_FULL = 0;
inline constexpr int32_t LX_UI_MODE_RENDER = 2;

// Work other threads hand to the GUI thread, posted to the main window.
enum LX_MESSAGE : UINT {
    LX_WM_VIEW = WM_APP + 1,  // the frame-buffer host's view calls
    LX_WM_LOG = WM_APP + 2,   // render log lines and progress
    LX_WM_JOB = WM_APP + 3,   // the background work has returned
};

// The style of the program's boxes that tell of a failure: OK alone and
// the error icon.
inline constexpr int32_t LX_MSB_FAILURE = DOC_MSB_FAILURE;

// How a run from the command line ends (the process's exit code).
enum LX_EXIT_CODE : int32_t {
    LX_EXIT_CLOSED = 1,        // closed normally, the render (if any) without errors
    LX_EXIT_LOAD_FAILED = 2,   // no main window, the scene not loaded or the render not started
    LX_EXIT_RENDER_ERRORS = 3, // the render log counted errors (an output not written ...)
};

// The main window's least client size, measured: every page works there
// and shows its texts whole. The side tabs at their least width and the
// Blending page's toolbar, the widest, set the width; the Blending page's
// rows below the main toolbar, the page tab and above the status bar set
// the height. With a frame of up to 16 x 39 pixels (a resizable window at
// 100 % scaling) the window fits the work area of a 1024 x 768 screen
// above a 40-pixel taskbar.
inline constexpr int32_t LX_LEAST_CLIENT_WIDTH = LX_SIDE_LEAST_WIDTH + LX_PAGE_TAB_LEAST_WIDTH;
inline constexpr int32_t LX_LEAST_CLIENT_HEIGHT = 685;
static_assert(LX_LEAST_CLIENT_WIDTH + 16 <= 1024 && LX_LEAST_CLIENT_HEIGHT + 39 <= 768 - 40);

// A message box of a style of the toolkit's, or LX_MSB_FAILURE, over the
// application's main window captioned with its title; without an
// application over owner, captioned with the program's title.
int32_t lx_message_box(win32_app_c* app, HWND owner, const char* text, int32_t style);

// A file type's open or save dialog over owner for the host's scene, opening
// where the host's dialog_start says; true when a file was chosen (the
// type's path), which dialog_start then notes.
bool lx_choose_file(lx_context_c& host, win32_explorer_c& files, bool save, HINSTANCE instance, HWND owner,
                    const char* title);

class lx_c : public win32_app_sdi_c {
public:
    lx_c(HINSTANCE instance, HICON icon, int32_t ui_mode);
    // Pages first, then toolbar, status bar and content window, then the
    // document (stopping a render still running), then the host.
    ~lx_c() override;

    // The main window's creation: content window, toolbar, status bar and
    // their layout; shows the window maximized, or minimized with
    // -minimized.
    int32_t wm_initdialog() override;
    // 0 with -scene, else the splash's usual time.
    int32_t splash_ms() override;
    // Opens the start-up scene (-scene:<path>, else the one beside the
    // program) in the background; once it has loaded, builds the pages and
    // carries out -rgb:, -dsi: and -start. An empty -scene: is refused:
    // nothing loads or renders.
    void on_startup() override;
    // The document's open (the question, the path, the close), then the
    // scene read in the background (run_in_background) with its progress;
    // once it has loaded, the pages anew. False when nothing is loaded:
    // cancelled, or no thread for the load, which is then read here.
    bool open_scene(const char* path);
    // The document saved under its name (the Save command): its text here,
    // its files written in the background (run_in_background); a close
    // meanwhile comes once the save has ended, and asks about what it did
    // not save.
    void save_scene();

    // Work that would keep the window waiting runs on a thread of its own,
    // one job at a time: the render log says when it starts and ends, the
    // status bar shows the label and how far the work has come (standard
    // error too, once a second, when there is one), and the commands that
    // would disturb it (scene, frame-buffer and blending commands, Start
    // and Resume) and the side pages are disabled until it ends; a close
    // waits for it, the windows painting, and may cancel it (on_end). The
    // completion then runs here, on the GUI thread, unless the work was
    // cancelled or the session ends. The work answers whether it went
    // through (true, well or failing) or gave up when cancelled: a cancel
    // that comes too late to stop it (the file already in place) is logged
    // as the end it is. False, running nothing, while another job runs or
    // when no thread can start.
    using work_t = std::function<bool(progress_c& progress)>;
    bool run_in_background(const char* label, work_t work, background_job_c::completion_t completion);
    bool busy() const { return job && job->busy(); }
    // The close guard: refused while a render is not idle; unsaved changes
    // to the scene are asked about first. Background work is waited for,
    // the windows painting and taking no command, before the pages stop;
    // the status bar and the render log say so. A close again meanwhile
    // cancels the work (its completion dropped: a save leaves the old file,
    // a load the frame as it was), and once more leaves work that does not
    // end running by itself and quits.
    void on_end(int32_t id) override;
    // Log-off or shut-down asks (WM_QUERYENDSESSION): what a close asks
    // (may_end); true lets the session end. Nothing stops yet: the session
    // may go on. A close under way has been asked already.
    bool query_end_session();
    // The session ends (WM_ENDSESSION with TRUE): no more questions; work in
    // the background gets session_job_wait_ms to end, then is cancelled and
    // gets session_cancel_wait_ms more, then is left running (the render
    // log and standard error say so); its completion is dropped. The render
    // stops (its outputs written), then the page tab's pages (the 3D
    // viewport's engine, waited for within its limits), and the program
    // quits. Nothing is deleted here: the process may end at any moment
    // after, and a modal editor may still be open over the pages.
    void end_session();
    int32_t session_job_wait_ms = 3000;
    int32_t session_cancel_wait_ms = 1000;
    // Work handed over from other threads arrives as messages; the window
    // keeps its least size.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    // The status bar's tick while background work runs.
    void wm_timer(uintptr_t id) override;
    // Command-line runs answer the document's questions in the log instead
    // of a box nobody would close.
    int32_t doc_message(const char* text, int32_t style) override;
    bool doc_file_dialog(str_c& out, const char* filter, const char* extension, bool save) override;

    // After every successful scene load: the pages anew, the banner, the
    // machine's thread count, the command buttons.
    void rebuild_ui();
    void build_pages();
    // After a scene that could not be loaded: the Render page alone, without
    // a scene, so the log shows why at once.
    void build_log_page();
    // The page tab's pages, before they go and before the program quits.
    void stop_pages();
    // A close that pages held (hold_close) goes on once none holds it;
    // meanwhile the program takes no command: the document stays as the
    // close found it, and no render starts.
    void resume_close();
    void destroy_pages();
    void log_banner();
    // A side page into the side tab strip, as its id-th tab.
    void add_side_page(lx_page_c& page, int64_t id);
    // The log on the Render page, the tabs and the content shown.
    void show_pages();
    // The main toolbar's commands, by UI mode.
    void build_toolbar();
    // notify(code, a, b) of every side page.
    void notify_pages(int32_t code, int32_t a, int32_t b);
    // enable of every side page: the scene may be edited only while no
    // render runs.
    void enable_pages(bool enabled);
    // The Objects and Cameras pages list the scene's current frame again
    // when it has changed since they were filled.
    void show_current_frame();
    // The side pages that exist, in tab order (Render, Objects, Cameras,
    // Environment, Materials); unbuilt ones are null.
    std::array<lx_page_c*, 5> side_pages() const;

    lx_doc_c* doc();
    lx_context_c& host() { return *render_host; }
    trace_win32_c& log() { return *render_log; }
    // Null before the first successful load.
    lx_context_page_c* context_page();
    // Null before the first successful load and outside the full program.
    lx_blending_page_c* blending_page();

    // The -quit switch was given: close once the render is over.
    bool quits_when_idle() const { return quit_when_idle; }
    // A close or a log-off left background work running, whether or not it
    // has returned since: its thread may still run when the program ends.
    bool work_left() const { return left_work; }

    int32_t ui_mode;
    int32_t cpu_threads = 1;

    // Side pages, borrowed from the side tab strip; null when not built.
    lx_page_ren_c* page_ren = nullptr;
    lx_page_obj_c* page_obj = nullptr;  // the scene pages: full program only
    lx_page_cam_c* page_cam = nullptr;
    lx_page_env_c* page_env = nullptr;
    lx_page_mat_c* page_mat = nullptr;

    win32_toolbar_c toolbar{80, 36, true};
    std::unique_ptr<lx_statusbar_c> statusbar;
    win32_wnd_c content;
    std::unique_ptr<win32_tab_c> side_tabs;
    std::unique_ptr<lx_tab_c> page_tab;

private:
    void run_command_line_render();
    // Ends a command-line run that cannot go on.
    void fail_command_line(const char* why);
    // The close guard: true, after saying why, while a render is not idle.
    bool close_refused();
    // Whether the program may go, for a close and for the end of a session
    // alike: the value being typed is taken, then the close guard and the
    // unsaved-changes question (a failed save keeps the program) decide.
    bool may_end();
    // The exit code of a close now.
    int32_t close_code() const;
    // While a held close waits: no input reaches the toolbar and the pages,
    // and the pages show that they take no edits.
    void take_no_commands();
    // The scene open_scene read: the document takes it; the pages and the
    // command line's outputs follow.
    void scene_read(const char* path, lx_scene_read_t read);
    // The job's end message, and the status bar's tick while it runs.
    void job_ended();
    void show_job();
    // The status bar's and the render log's part of a job's end.
    void job_gone(const char* how);
    // A close again while the close waits for the job: cancel it, or leave
    // it when it was cancelled already.
    void close_again();
    // The job's work goes on by itself; the log says so.
    void leave_job();

    // The render log and the host live as long as the program: lines the
    // start-up load writes before any page exists appear once it does.
    std::unique_ptr<trace_win32_c> render_log;
    std::unique_ptr<lx_context_view_win32_c> view;
    std::unique_ptr<lx_context_c> render_host;
    bool quit_when_idle = false;
    // A close the user confirmed (or a session that ends), waiting for
    // pages' work to end: its exit code.
    std::optional<int32_t> held_close;
    pchange_hook_t previous_change_hook;  // put back when the program goes
    bitmap_reader_t previous_reader;      // the same
    // The start-up scene's load is under way: -rgb:, -dsi: and -start follow it.
    bool startup_load = false;
    // A save_scene is under way, and a close came meanwhile.
    bool saving_scene = false;
    bool close_after_save = false;
    str_c title_before_close;  // the status bar's, put back when the close goes on
    // The background work; goes first when the program does.
    std::unique_ptr<background_job_c> job;
    int32_t job_start_tick = 0;
    lx_job_log_pace_c job_log_pace;
    // The status bar's first text before the job, and the job's last: put
    // back at the end unless something else was shown since.
    str_c note_before_job, job_note;
    str_c job_label;  // the running job's, kept for its end's line
    // Set by the running work as it returns, when it gave up; read once it
    // has returned.
    std::shared_ptr<bool> job_gave_up;
    // Set once the session ends: no job's completion runs from then on.
    bool completion_dropped = false;
    bool left_work = false;  // work_left's
};
