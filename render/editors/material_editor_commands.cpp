/*
 * Provides the editor's thirteen toolbar commands as one static array of command objects shared by
 * every editor, indexed by command id. material_commands_attach gives each its icon, caption,
 * tooltip and editor pointer; detach clears the pointer only while it still names that editor. A
 * command's is_enabled asks material_command_enabled with the editor's render state, layer count
 * and tree selection, and execute checks it again before dispatching to a free function.
 * Operations that remove or replace layers release the panels before the material changes, then
 * report the change and reselect in the tree so the panels are rebuilt.
 */
#include "render/editors/material_editor_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/os.h"
#include "foundation/path.h"
#include "foundation/thread.h"
#include "render/editors/explorers.h"
#include "render/editors/material_editor.h"
#include "render/editors/material_popup.h"
#include "render/editors/save_failure.h"
#include "render/engine/context.h"
#include "render/material/bitmap_read.h"
#include "render/material/material.h"
#include "ui/app.h"
#include "ui/pblock/pchange.h"
#include "ui/trace_modal.h"

namespace {

struct command_text_t {
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

// Row k must describe command id k, since material_commands_attach reads texts[k] for command k.
constexpr command_text_t texts[MAT_CMD_COUNT] = {
    {159, "Reset", "Reset all the layers"},       {160, "Load", "Load .LXM material"},
    {161, "Save", "Save in the library"},         {255, "Save as", "Save .LXM material"},
    {216, "Archive", "Archive .LXM material"},    {221, "Start", "Start preview render"},
    {177, "Popup", "Open preview popup"},         {225, "Stop", "Stop preview render"},
    {252, "Add", "Add a new basic layer"},        {253, "Delete", "Delete the current layer"},
    {314, "Clone", "Clone the current layer"},    {257, "Basic", "Turn into basic layer"},
    {260, "Emitter", "Turn into emitter layer"},
};

void ask_box(material_editor_c& editor, const char* text, int32_t style, int32_t& answer) {
    answer = win32_messagebox(editor.hwnd, text, MATERIAL_EDITOR_TITLE, style);
}

void tell_failure(material_editor_c& editor, const char* text) {
    win32_failure_box(editor.hwnd, text, MATERIAL_EDITOR_TITLE);
}

// Cancel leaves everything unchanged; on OK the material is reset and gets one basic layer, so it
// never has zero layers afterwards, and layer 0's section 1 is shown.
void reset(material_editor_c& editor) {
    int32_t answer = 0;
    ask_box(editor, "The current material will be reset. Do you want to proceed?", OZMSDK_MSB_OKCANCEL, answer);
    if (answer != IDOK) return;
    editor.release_panels();  // before the layers go
    editor.material->reset();
    editor.material->add_layer(LAYER_BASIC);
    pchange_report();
    editor.refresh_preview_settings();
    editor.tree.select(0, 1);
}

void load(material_editor_c& editor) {
    explorer_lxm_c files;
    // A cancelled dialog does nothing; a failed load is reported by load_material.
    if (files.open_dialog(editor.instance, editor.hwnd, "Open a material")) editor.load_material(files.path.c_str());
}

void rescan(material_editor_c& editor) {
    // The browser is rescanned so a new file shows up; the compact layout has no browser window
    // and skips it.
    if (editor.browser.hwnd) editor.browser.refresh(false);
}

// Writes the material; a file that cannot be written is said with why.
void save_to(material_editor_c& editor, const char* path) {
    str_c why;
    if (editor.material->save(path, &why)) {
        rescan(editor);
        return;
    }
    tell_failure(editor, save_failure_text("material", path, why.c_str()).c_str());
}

// Names the material whose library entry a save would replace: two
// materials of one alias share a file.
str_c overwrite_question(const char* path, const char* file_name, const material_c& saved) {
    // Three outcomes: an unreadable file gets the plain question; a file holding the same name
    // says it is an earlier save; a different name, for example 'Brick' where 'Stone' is being
    // saved, warns that 'Brick' would be lost.
    const str_c question("Do you want to overwrite the existing material '%s.lxm'?", file_name);
    str_c held;
    if (!read_material_name(path, held)) return question;
    const char* own = saved.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME);
    if (std::strcmp(held.c_str(), own) == 0)
        return str_c("%s It holds an earlier save of '%s'.", question.c_str(), own);
    return str_c("%s It holds the material '%s', which would be lost; '%s' takes its place.", question.c_str(),
                 held.c_str(), own);
}

void save(material_editor_c& editor) {
    // name is filled by library_path and used in the overwrite question.
    str_c name;
    const str_c path = editor.library_path(&name);
    // The library folder is made on the first save into it.
    const str_c folder = path_get_directory(path.c_str());
    // A folder that cannot be made is reported with the system's reason and nothing is written.
    if (!os_make_directories(folder.c_str())) {
        const str_c text("The material could not be saved: the library folder '%s' could not be created (%s).",
                         folder.c_str(), os_last_error().words.c_str());
        tell_failure(editor, text.c_str());
        return;
    }
    // Opening for reading only tests that the file exists; it is closed at once and the user must
    // confirm the overwrite or the save stops.
    if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
        std::fclose(existing);
        int32_t answer = 0;
        const str_c question = overwrite_question(path.c_str(), name.c_str(), *editor.material);
        ask_box(editor, question.c_str(), OZMSDK_MSB_OKCANCEL, answer);
        if (answer != IDOK) return;
    }
    save_to(editor, path.c_str());
}

void save_as(material_editor_c& editor) {
    explorer_lxm_c files;
    if (!files.save_dialog(editor.instance, editor.hwnd, "Save the current material")) return;
    // A cancelled dialog writes nothing; save_to reports a failed write.
    save_to(editor, files.path.c_str());
}

// Carries the editor, the zip path and the log window to archive_thread through a void pointer.
struct archive_job_t {
    material_editor_c* editor;
    str_c zip_path;
    trace_modal_c* log;
};

uintptr_t archive_thread(void* argument) {
    auto* job = static_cast<archive_job_t*>(argument);
    material_editor_archive(*job->editor, job->zip_path.c_str(), job->log);
    return 0;
}

// log.run runs archive_thread with &job; job and log live on this stack frame, so they must stay
// valid while the worker uses them.
void archive(material_editor_c& editor) {
    explorer_zip_c files;
    if (!files.save_dialog(editor.instance, editor.hwnd, "Archive Material")) return;
    trace_modal_c log;
    archive_job_t job{&editor, files.path, &log};
    log.run(editor.instance, editor.hwnd, "Archive Material", 240, 240, archive_thread, &job);
}

void popup(material_editor_c& editor) {
    // While the dialog is up, editor.popup points at it, so preview_image and
    // preview_window_in_use go to the popup's frame and view.
    material_popup_c dialog(&editor);
    editor.popup = &dialog;
    editor.popup_rendered = false;
    dialog.modal(editor.instance, editor.hwnd, MATERIAL_POPUP_TITLE, MATERIAL_POPUP_WIDTH, MATERIAL_POPUP_HEIGHT,
                 OZMSDK_DLG_STYLE_FIXED);
    editor.popup = nullptr;
    // The popup's frame goes with it: the render's image is the material's again.
    editor.preview.host.set_target(&editor.material->preview);
    // Only a render in the popup replaces the material's preview.
    if (editor.popup_rendered) dialog.copy_frame(editor.material->preview);
    editor.popup_rendered = false;
    editor.preview_view.set_image(editor.material->preview);
}

void add_layer(material_editor_c& editor) {
    // The new basic layer is appended, so its index is layer_count() - 1.
    editor.material->add_layer(LAYER_BASIC);
    pchange_report();
    editor.tree.select(editor.material->layer_count() - 1, 1);
    editor.layer_bar.update_buttons();
}

void delete_layer(material_editor_c& editor) {
    material_c& m = *editor.material;
    // The last layer is never deleted; this check repeats the enabled rule for calls that bypass
    // it.
    if (m.layer_count() < 2) return;
    const int32_t old = editor.tree.selected_index;
    editor.release_panels();  // before the layer goes
    m.delete_layer(old);
    pchange_report();
    // Clamps the new selection: with 3 layers and index 2 deleted, 2 remain and next is min(2, 1)
    // = 1; an old index of -1 gives 0.
    const int32_t next = std::max(0, std::min(old, m.layer_count() - 1));
    // Section 1 is tried first; if the tree refuses it, section 0 is selected instead.
    if (!editor.tree.select(next, 1)) editor.tree.select(next, 0);
    editor.layer_bar.update_buttons();
}

void clone_layer(material_editor_c& editor) {
    // The clone is appended at the end and then selected there.
    editor.material->clone_layer(editor.tree.selected_index);
    pchange_report();
    editor.tree.select(editor.material->layer_count() - 1, 1);
    editor.layer_bar.update_buttons();
}

void change_type(material_editor_c& editor, int32_t type) {
    const int32_t index = editor.tree.selected_index;
    // Changing the type replaces the layer object, so its panels and listener are released before
    // the call.
    editor.release_panels();  // before the layer goes
    if (!editor.material->change_layer_type(index, type)) return;
    pchange_report();
    editor.tree.select(index, 1);
}

class material_command_c : public cmd_ui_c {
public:
    explicit material_command_c(int32_t command) : which(command) {}
    // user_data holds the editor set by material_commands_attach, or null after detach.
    material_editor_c* editor() const { return static_cast<material_editor_c*>(user_data); }
    bool is_enabled() override {
        // Null when no editor is attached, which disables every command.
        const material_editor_c* e = editor();
        // The archive's worker moves the maps' paths into the archive and
        // back, which a picked file arriving meanwhile would set.
        return e &&
               material_command_enabled(which, e->render_state(), e->material->layer_count(),
                                        e->tree.selected_index) &&
               (which != MAT_CMD_ARCHIVE || bitmap_reads_pending() == 0);
    }
    void execute() override {
        material_editor_c* e = editor();
        // The enabled state is checked again, since a button's state may be stale by the time it
        // is pressed.
        if (!e || !is_enabled()) return;
        switch (which) {
        case MAT_CMD_RESET: reset(*e); break;
        case MAT_CMD_LOAD: load(*e); break;
        case MAT_CMD_SAVE: save(*e); break;
        case MAT_CMD_SAVE_AS: save_as(*e); break;
        case MAT_CMD_ARCHIVE: archive(*e); break;
        case MAT_CMD_START: e->start_preview(); break;
        case MAT_CMD_POPUP: popup(*e); break;
        case MAT_CMD_STOP: e->stop_preview(); break;
        case MAT_CMD_ADD: add_layer(*e); break;
        case MAT_CMD_DELETE: delete_layer(*e); break;
        case MAT_CMD_CLONE: clone_layer(*e); break;
        case MAT_CMD_BASIC: change_type(*e, LAYER_BASIC); break;
        case MAT_CMD_EMITTER: change_type(*e, LAYER_EMITTER); break;
        default: break;
        }
    }
    int32_t which;
};

}  // namespace

cmd_ui_c* material_command(int32_t which) {
    // Built once and shared by all editors; entry i is made with id i, matching the texts table.
    static material_command_c commands[MAT_CMD_COUNT] = {
        material_command_c(0), material_command_c(1), material_command_c(2),  material_command_c(3),
        material_command_c(4), material_command_c(5), material_command_c(6),  material_command_c(7),
        material_command_c(8), material_command_c(9), material_command_c(10), material_command_c(11),
        material_command_c(12)};
    // Ids outside 0..MAT_CMD_COUNT-1 give null.
    return which >= 0 && which < MAT_CMD_COUNT ? &commands[which] : nullptr;
}

void material_commands_attach(material_editor_c* editor) {
    // Attaching again points every command at the newest editor.
    for (int32_t k = 0; k < MAT_CMD_COUNT; ++k) {
        cmd_ui_c* command = material_command(k);
        command->create(texts[k].icon, texts[k].caption, texts[k].tooltip);
        command->user_data = editor;
    }
}

void material_commands_detach(const material_editor_c* editor) {
    // An editor that has since been replaced by another attach leaves that editor's pointers
    // alone.
    for (int32_t k = 0; k < MAT_CMD_COUNT; ++k)
        if (material_command(k)->user_data == editor) material_command(k)->user_data = nullptr;
}

void material_editor_archive(material_editor_c& editor, const char* zip_path, trace_c* log) {
    // Runs on the archive worker: the material's library path is computed, then the material
    // archives itself to zip_path, writing progress to log.
    const str_c material_path = editor.library_path();
    editor.material->archive(material_path.c_str(), zip_path, log);
}

// Stop is enabled only while running; every other command needs an idle render. For example,
// during a render Stop is true and Start false; Delete also needs more than one layer and a
// selected layer, and Clone and the type changes need a selected layer.
bool material_command_enabled(int32_t which, int32_t render_state, int32_t layer_count, int32_t selected_index) {
    if (which == MAT_CMD_STOP) return render_state == RENDER_STATE_RUNNING;
    if (render_state != RENDER_STATE_IDLE) return false;
    switch (which) {
    case MAT_CMD_DELETE: return layer_count > 1 && selected_index != -1;
    case MAT_CMD_CLONE:
    case MAT_CMD_BASIC:
    case MAT_CMD_EMITTER: return selected_index != -1;
    default: return true;
    }
}
