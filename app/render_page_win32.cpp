/*
 * Runs the render page and its four toolbar commands: start, resume, force autosave and stop. Each
 * command is one process-wide object, reached through the document of the application it is bound
 * to, and does nothing without one. The page always lays out a caption and the render log. In full
 * mode it adds the output, render and kernel panels and the start and resume buttons. It then
 * listens to the scene so that a change of the render block's kernel swaps the kernel panel's
 * block.
 */
#include "app/render_page.h"

#include "app/context.h"
#include "app/doc.h"
#include "app/fixed_layout_win32.h"
#include "app/lx.h"
#include "app/render_control.h"
#include "render/engine/engine.h"
#include "render/material/bitmap_read.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/toolbar.h"
#include "ui/wnd_calls.h"

namespace {

// Null when there is no application, no document or no engine; the scene shown is the engine's.
lvx_scene_c* doc_scene_of(lx_c* app) {
    lx_doc_c* doc = app ? app->doc() : nullptr;
    return doc && doc->engine() ? &doc->engine()->scene() : nullptr;
}

}  // namespace

lx_doc_c* lx_render_cmd_c::doc() const { return app ? app->doc() : nullptr; }

int32_t lx_render_cmd_c::state() const {
    lx_doc_c* d = doc();
    return d ? d->render_state() : 0;
}

bool lx_render_cmd_c::can_start() const {
    lx_doc_c* d = doc();
    // Not while the program's background work uses the frame or the scene,
    // nor while a start or stop of the host's is still under way (enabled
    // exactly when a start would run), nor while a picked map file is read:
    // its picture replaces one the render would read.
    return d && d->scene_loaded() && !app->busy() && lx_render_can_start(d->render_state()) &&
           !app->host().making_frame() && app->host().settled() && bitmap_reads_pending() == 0;
}

bool ui_render_c::is_enabled() { return can_start(); }

void ui_render_c::execute() {
    if (!doc()) return;
    // The callback asks before overwriting and returns true only when the user answers OK.
    lx_render_start(*doc(), app->host(), [this] {
        return app->messagebox(LX_OVERWRITE_QUESTION, OZMSDK_MSB_OKCANCEL) == OZMSDK_DLG_OK;
    });
}

bool ui_render_plus_c::is_enabled() { return can_start(); }

void ui_render_plus_c::execute() {
    if (!doc()) return;
    // Unlike start, resume passes the question's text to the callback.
    lx_render_resume(*doc(), app->host(), [this](const char* question) {
        return app->messagebox(question, OZMSDK_MSB_OKCANCEL) == OZMSDK_DLG_OK;
    });
}

bool ui_autosave_c::is_enabled() { return doc() && lx_render_can_force(state()); }

void ui_autosave_c::execute() {
    if (app) app->host().force_autosave();
}

// Stop's state comes from the host, not from the document's render state.
bool ui_stop_c::is_enabled() { return doc() && lx_render_can_stop(app->host()); }

void ui_stop_c::execute() {
    if (doc()) doc()->start_flush(true);
}

// One command per process, made on first call and shared by every render page that builds a
// toolbar.
ui_render_c& lx_ui_render() {
    static ui_render_c command;
    return command;
}

ui_render_plus_c& lx_ui_render_plus() {
    static ui_render_plus_c command;
    return command;
}

ui_autosave_c& lx_ui_autosave() {
    static ui_autosave_c command;
    return command;
}

ui_stop_c& lx_ui_stop() {
    static ui_stop_c command;
    return command;
}

lx_page_ren_c::lx_page_ren_c(lx_c* app)
    : lx_page_ren_c(app, app ? app->ui_mode : LX_UI_MODE_RENDER, doc_scene_of(app)) {}

lx_page_ren_c::lx_page_ren_c(lx_c* app, int32_t mode, lvx_scene_c* shown)
    : lx_page_c(app, false), ui_mode(mode), scene(shown) {
    scrolls = true;
}

lx_page_ren_c::~lx_page_ren_c() = default;

bool lx_page_ren_c::full() const { return ui_mode == LX_UI_MODE_FULL; }

void lx_page_ren_c::build_toolbar() {
    ui_render_c& start = lx_ui_render();
    ui_render_plus_c& resume = lx_ui_render_plus();
    ui_autosave_c& force = lx_ui_autosave();
    ui_stop_c& stop = lx_ui_stop();
    start.create(221, "Start", "Start render");
    resume.create(242, "Resume", "Resume render");
    force.create(313, "Force", "Force autosave");
    stop.create(225, "Stop", "Stop render");
    // The shared commands are rebound here, so they follow the application of the page that built
    // its toolbar last.
    for (lx_render_cmd_c* command : {static_cast<lx_render_cmd_c*>(&start), static_cast<lx_render_cmd_c*>(&resume),
                                     static_cast<lx_render_cmd_c*>(&force), static_cast<lx_render_cmd_c*>(&stop)}) {
        command->app = application;
    }
    // Start and resume appear only in full mode; force and stop always appear.
    if (full()) {
        page_toolbar.add(&start);
        page_toolbar.add(&resume);
        page_toolbar.add_separator();
    }
    page_toolbar.add(&force);
    page_toolbar.add_separator();
    page_toolbar.add(&stop);
}

void lx_page_ren_c::layout(win32_layout_c& vertical) {
    // Without an application, the executable's own module handle is used.
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    log_list.create(instance, hwnd);
    caption.create(instance, hwnd, "Render log", 0);
    lx_add_fixed_height(vertical, caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    vertical.add(log_list.hwnd, 0, 0, 0, 0, 50, 0, 0);
    win32_show(caption.hwnd, 1);
    win32_show(log_list.hwnd, 1);
    // Outside full mode no panels are made, and enable and notify find nothing to change.
    if (!full()) return;

    // Without a scene the panels are made with no block.
    output_panel.create(instance, hwnd, scene ? &scene->output_block : nullptr, 0);
    render_panel.create(instance, hwnd, scene ? &scene->render_block : nullptr, 0);
    kernel_panel.create(instance, hwnd, nullptr, 0);
    if (scene) {
        // The page is registered only when it has a scene and is in full mode, so notify reaches
        // it only then.
        scene->kernel_listener = this;
        // The kernel panel starts empty and then gets the block of the scene's current kernel.
        kernel_panel.change_pblock(lx_kernel_block(*scene));
    }
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, output_panel.hwnd, output_panel.inner_h);
    lx_add_fixed_height(vertical, nullptr, 12);
    lx_add_fixed_height(vertical, render_panel.hwnd, render_panel.inner_h);
    lx_add_fixed_height(vertical, nullptr, 12);
    // The kernel panel keeps a fixed height of 116 whichever kernel's block it shows.
    lx_add_fixed_height(vertical, kernel_panel.hwnd, 116);
    for (win32_automation_c* panel : {&output_panel, &render_panel, &kernel_panel}) win32_show(panel->hwnd, 1);
}

void lx_page_ren_c::enable(bool enabled) {
    if (!full()) return;
    // Only the three panels are switched; the log list and caption stay as they are.
    for (win32_automation_c* panel : {&output_panel, &render_panel, &kernel_panel}) panel->enable(enabled, 0);
}

void lx_page_ren_c::notify(pblock_c* block, int32_t id) {
    // Any other block, or any other parameter of the render block, leaves the kernel panel alone.
    if (!scene || block != &scene->render_block || id != RENDER_KERNEL) return;
    kernel_panel.change_pblock(lx_kernel_block(*scene));
}
