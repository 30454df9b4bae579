// The main toolbar: scene load, save and archive, process priority, UI
// theme and the about box.

#include "app/toolbar_commands.h"

#include "app/about.h"
#include "app/doc.h"
#include "app/lx.h"
#include "render/editors/explorers.h"
#include "render/engine/engine.h"
#include "render/material/bitmap_read.h"
#include "render/scene/scene.h"
#include "ui/cmd_ui.h"
#include "ui/theme.h"
#include "ui/trace_modal.h"

namespace {

int32_t tell_in_message_box(win32_app_c& app, const char* text) { return app.messagebox(text, OZMSDK_MSB_OK); }

// The commands reach the program through the application their buttons
// registered them with; before that they have nothing to act on.
win32_app_sdi_c* sdi_of(cmd_ui_c& command) { return dynamic_cast<win32_app_sdi_c*>(command.application); }
// The scene commands act only for the program itself: another frame that
// registered them has no pages to rebuild.
lx_c* program_of(cmd_ui_c& command) { return dynamic_cast<lx_c*>(command.application); }
lx_doc_c* document_of(cmd_ui_c& command) {
    win32_app_sdi_c* app = sdi_of(command);
    return app ? dynamic_cast<lx_doc_c*>(app->document.get()) : nullptr;
}
// The document is free for a command: no render, and no work of the
// program's in the background.
lx_doc_c* free_document_of(cmd_ui_c& command) {
    lx_c* program = program_of(command);
    lx_doc_c* doc = document_of(command);
    return doc && doc->idle() && !(program && program->busy()) ? doc : nullptr;
}

class ui_load_c : public cmd_ui_c {
public:
    // Only until the first scene has loaded: the pages are built for it.
    bool is_enabled() override {
        lx_doc_c* doc = free_document_of(*this);
        return doc && !doc->scene_loaded();
    }
    // The scene is read in the background; the pages follow once it has
    // loaded.
    void execute() override {
        lx_c* app = program_of(*this);
        if (app && is_enabled()) app->open_scene(nullptr);
    }
};

class ui_save_c : public cmd_ui_c {
public:
    bool is_enabled() override {
        lx_doc_c* doc = free_document_of(*this);
        return doc && doc->scene_loaded();
    }
    // The files are written in the background.
    void execute() override {
        lx_c* app = program_of(*this);
        if (app && is_enabled()) app->save_scene();
    }
};

struct archive_job_t {
    lvx_scene_c* scene;
    const char* path;
    trace_modal_c* log;
};

uintptr_t run_archive(void* argument) {
    const auto* job = static_cast<archive_job_t*>(argument);
    job->scene->archive(job->path, job->log);
    return 0;
}

// The scene with its meshes and bitmaps into one zip, on a worker while a
// progress window shows its log; the command is enabled only while no
// render uses the scene and no picked file is being read, as its arrival
// would set the paths of maps the worker has moved into the archive.
class ui_archive_c : public cmd_ui_c {
public:
    bool is_enabled() override {
        lx_doc_c* doc = free_document_of(*this);
        return doc && doc->scene_loaded() && doc->engine() && bitmap_reads_pending() == 0;
    }
    void execute() override {
        lx_c* app = program_of(*this);
        lx_doc_c* doc = document_of(*this);
        if (!app || !doc || !is_enabled()) return;
        explorer_zip_c files;
        if (!files.save_dialog(app->instance, app->hwnd, "Archive scene")) return;
        trace_modal_c log;
        archive_job_t job{&doc->engine()->scene(), files.path.c_str(), &log};
        log.run(app->instance, app->hwnd, "Archive scene", 240, 240, run_archive, &job);
    }
};

class ui_priority_c : public cmd_ui_c {
public:
    explicit ui_priority_c(bool in_foreground) : foreground(in_foreground) {}
    bool is_checked() override {
        win32_app_sdi_c* app = sdi_of(*this);
        return app && app->foreground == foreground;
    }
    void execute() override {
        if (win32_app_sdi_c* app = sdi_of(*this)) win32_set_priority(*app, foreground);
    }

private:
    bool foreground;
};

// The theme is read once at start-up, so the check mark stays with the
// running theme until the next start.
class ui_theme_c : public cmd_ui_c {
public:
    explicit ui_theme_c(int32_t theme) : index(theme) {}
    bool is_checked() override { return theme_index() == index; }
    void execute() override {
        lx_theme_store_t& store = lx_theme_store();
        win32_save_theme(store.app_key, index);
        if (application && store.tell) store.tell(*application, LX_THEME_RESTART_TEXT);
    }

private:
    int32_t index;
};

class ui_about_c : public cmd_ui_c {
public:
    void execute() override {
        if (!application) return;
        HWND parent = application->main_window ? application->main_window->hwnd : nullptr;
        show_about_dialog(application->instance, parent, "LUMIVEXON standalone", "Mar 23 2009");
    }
};

ui_load_c ui_load;
ui_save_c ui_save;
ui_archive_c ui_archive;
ui_priority_c ui_background(false);
ui_priority_c ui_foreground(true);
ui_theme_c ui_dark(0);
ui_theme_c ui_light(1);
ui_about_c ui_about;

struct main_command_face_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

const main_command_face_t main_faces[LX_CMD_COUNT] = {
    {&ui_load, 160, "Load", "Load .LVX scene"},
    {&ui_save, 161, "Save", "Save .LVX scene"},
    {&ui_archive, 216, "Archive", "Archive .LVX scene"},
    {&ui_background, 290, "Background", "Render in the background"},
    {&ui_foreground, 291, "Foreground", "Render in the foreground"},
    {&ui_dark, 315, "Dark UI", "Dark UI"},
    {&ui_light, 316, "Light UI", "Light UI"},
    {&ui_about, 256, "About", "About LUMIVEXON"},
};

}  // namespace

cmd_ui_c& lx_main_command(LX_MAIN_COMMAND which) { return *main_faces[which].command; }

lx_theme_store_t& lx_theme_store() {
    static lx_theme_store_t store{LX_REGISTRY_KEY, tell_in_message_box};
    return store;
}

void lx_c::build_toolbar() {
    for (const main_command_face_t& face : main_faces) face.command->create(face.icon, face.caption, face.tooltip);
    // A bar between entries marks a new group.
    static constexpr LX_MAIN_COMMAND full[] = {LX_CMD_LOAD, LX_CMD_SAVE, LX_CMD_ARCHIVE, LX_CMD_COUNT,
                                               LX_CMD_BACKGROUND, LX_CMD_FOREGROUND, LX_CMD_COUNT, LX_CMD_DARK,
                                               LX_CMD_LIGHT, LX_CMD_COUNT, LX_CMD_ABOUT};
    static constexpr LX_MAIN_COMMAND render_only[] = {LX_CMD_BACKGROUND, LX_CMD_FOREGROUND, LX_CMD_COUNT,
                                                      LX_CMD_ABOUT};
    auto fill = [this](const auto& order) {
        for (LX_MAIN_COMMAND which : order) {
            if (which == LX_CMD_COUNT)
                toolbar.add_separator();
            else
                toolbar.add(&lx_main_command(which));
        }
    };
    if (ui_mode == LX_UI_MODE_FULL)
        fill(full);
    else
        fill(render_only);
}
