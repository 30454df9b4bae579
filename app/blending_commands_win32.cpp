// The Blending page's commands: tonemapping configuration import and
// export, the saves of keyframes and animations, keyframes made, removed
// and cleared, and every layer muted or switched on.

#include "app/blending_page.h"
#include "app/blending_save.h"
#include "app/context.h"
#include "app/context_page.h"
#include "app/doc.h"
#include "app/lx.h"
#include "app/tonemap_file.h"
#include "render/editors/explorers.h"
#include "render/frame/tonemap.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/pblock/pchange.h"
#include "ui/trace_modal.h"

namespace {

// The default ask function of lx_blending_prompt shows a message box via lx_message_box, passing
// the page's application, which may be null, and the page window.
int32_t ask_in_message_box(lx_blending_page_c& page, const char* text, int32_t style) {
    return lx_message_box(page.application, page.hwnd, text, style);
}

// Dialogs are owned by the main window when the application has one; otherwise the page window
// owns them.
HWND dialog_owner(lx_blending_page_c& page) {
    if (page.application && page.application->main_window) return page.application->main_window->hwnd;
    return page.hwnd;
}

HINSTANCE instance_of(lx_blending_page_c& page) {
    return page.application ? page.application->instance : GetModuleHandleA(nullptr);
}

// Returns true only when OK is chosen. The question goes through lx_blending_prompt, so whatever
// ask function is installed there sees it.
bool confirmed(lx_blending_page_c& page, const char* question) {
    return lx_blending_prompt().ask(page, question, OZMSDK_MSB_OKCANCEL) == OZMSDK_DLG_OK;
}

// The answer is ignored; the LX_MSB_FAILURE style only reports the failure.
void tell_failure(lx_blending_page_c& page, const char* text) { lx_blending_prompt().ask(page, text, LX_MSB_FAILURE); }

// Re-evaluates the enabled state of the commands after a change; without an application nothing
// happens.
void refresh_commands(lx_blending_page_c& page) {
    if (page.application) page.application->update_cmd_ui();
}

// A command acting on the page that last bound it (user data); without
// one it is disabled and does nothing.
class blending_command_c : public cmd_ui_c {
public:
    // A command is disabled unless a page is bound and that page has tonemapping; only then does
    // the subclass's own condition decide.
    bool is_enabled() final {
        lx_blending_page_c* page = target();
        return page && page->tonemap() && enabled(*page, *page->tonemap());
    }
    void execute() final {
        lx_blending_page_c* page = target();
        // Checking is_enabled again means a stale invocation cannot run on a missing tonemap or in
        // a refused state.
        if (page && is_enabled()) run(*page, *page->tonemap());
    }

protected:
    virtual bool enabled(lx_blending_page_c& page, tonemap_c& tonemap) = 0;
    virtual void run(lx_blending_page_c& page, tonemap_c& tonemap) = 0;

    // Idle means the host's render state is RENDER_STATE_IDLE; an export needs only this, because
    // it reads the configuration without replacing anything.
    static bool idle(lx_blending_page_c& page) { return page.render_host()->render_state() == RENDER_STATE_IDLE; }
    // Idle, and no background work nor a start's making of the frame under
    // way: a load may replace the frame and a save hold it, while a save of
    // the blend develops and saves that frame over and over and an import
    // replaces the keyframes the work may be developing.
    static bool undisturbed(lx_blending_page_c& page) {
        return idle(page) && !(page.application && page.application->busy()) && !page.render_host()->making_frame();
    }

private:
    // user_data holds the bound page; while it is null every command is disabled.
    lx_blending_page_c* target() const { return static_cast<lx_blending_page_c*>(user_data); }
};

class ui_import_tonemap_c : public blending_command_c {
    bool enabled(lx_blending_page_c& page, tonemap_c&) override { return undisturbed(page); }
    void run(lx_blending_page_c& page, tonemap_c& tonemap) override {
        // The steps run in order, and each one can stop the rest: pick a file, confirm the
        // overwrite, then import. Only after a successful import do the panels, the timeline and
        // the command states follow the replaced configuration.
        explorer_tonemap_c files;
        if (!lx_choose_file(*page.render_host(), files, false, instance_of(page), dialog_owner(page),
                            "Import tonemapping configuration"))
            return;
        if (!confirmed(page, LX_ASK_OVERWRITE_TONEMAP)) return;
        if (!lx_import_tonemap(tonemap, files.path.c_str())) {
            tell_failure(page, LX_TONEMAP_NOT_IMPORTED);
            return;
        }
        // The Context page's panels are refreshed as well, since they show the same tonemapping.
        if (page.application && page.application->context_page()) page.application->context_page()->refresh_panels();
        page.bind_panels();
        // The timeline is refilled because the import may have replaced the keyframe list.
        page.refill_timeline();
        refresh_commands(page);
        pchange_report();
    }
};

class ui_export_tonemap_c : public blending_command_c {
    bool enabled(lx_blending_page_c& page, tonemap_c&) override { return idle(page); }
    void run(lx_blending_page_c& page, tonemap_c& tonemap) override {
        explorer_tonemap_c files;
        if (!lx_choose_file(*page.render_host(), files, true, instance_of(page), dialog_owner(page),
                            "Export tonemapping configuration"))
            return;
        str_c why;
        // A successful export returns silently. On failure the message is the fixed text, a blank
        // line, then the path and the reason.
        if (lx_export_tonemap(tonemap, files.path.c_str(), &why)) return;
        const str_c text("%s\n\n%s: %s", LX_TONEMAP_NOT_EXPORTED, files.path.c_str(), why.c_str());
        tell_failure(page, text.c_str());
    }
};

// One save at a time: the modal dialog keeps a second from starting. The
// worker has the sets to itself until the dialog returns.
struct save_job_t {
    lx_context_c* host;
    // The save's own copy of the tonemapping, made on this thread before the worker starts.
    tonemap_c* sets;
    // The document's name, or an empty string when there is no document.
    const char* document;
    BLENDING_SAVE_MODE mode;
    trace_modal_c* log;
};

// The worker's entry point for trace_modal_c::run; the argument is the save_job_t on the caller's
// stack, which outlives the run because run is modal.
uintptr_t run_save(void* argument) {
    const auto* job = static_cast<save_job_t*>(argument);
    lx_save_blending(*job->host, *job->sets, job->document, job->mode, *job->log);
    return 0;
}

class ui_save_blending_c : public blending_command_c {
public:
    explicit ui_save_blending_c(BLENDING_SAVE_MODE save_mode) : mode(save_mode) {}

private:
    bool enabled(lx_blending_page_c& page, tonemap_c& tonemap) override {
        // A save is offered only with at least one keyframe and while nothing else may touch the
        // frame.
        return undisturbed(page) && tonemap.keyframes.count > 0;
    }
    void run(lx_blending_page_c& page, tonemap_c& tonemap) override {
        if (!confirmed(page, LX_ASK_LONG_PROCESS)) return;
        lx_doc_c* doc = page.application ? page.application->doc() : nullptr;
        trace_modal_c log;
        // The worker evaluates the keyframes into a copy of its own: the
        // scene's tonemapping stays with this thread and its panels.
        tonemap_c sets;
        lx_copy_for_save(tonemap, sets);
        save_job_t job{page.render_host(), &sets, doc ? doc->name() : "", mode, &log};
        // A negative result from the run returns before the page takes the sets, so the page's
        // state is left unchanged.
        if (log.run(instance_of(page), dialog_owner(page), "Save layer blending frames", 240, 240, run_save, &job) < 0)
            return;
        // Taken only after the dialog returns, when the worker no longer uses sets.
        page.take_saved_blend(sets);
    }

    BLENDING_SAVE_MODE mode;
};

class ui_new_keyframe_c : public blending_command_c {
    bool enabled(lx_blending_page_c& page, tonemap_c& tonemap) override {
        // Enabled only when no keyframe exists at the timeline's current frame, so a second
        // keyframe is never made for the same frame.
        return !tonemap.find_keyframe(page.current_frame());
    }
    void run(lx_blending_page_c& page, tonemap_c&) override {
        page.store_keyframe();
        refresh_commands(page);
        pchange_report();
    }
};

class ui_del_keyframe_c : public blending_command_c {
    bool enabled(lx_blending_page_c& page, tonemap_c& tonemap) override {
        return tonemap.find_keyframe(page.current_frame()) != nullptr;
    }
    void run(lx_blending_page_c& page, tonemap_c& tonemap) override {
        if (!confirmed(page, LX_ASK_REMOVE_KEYFRAME)) return;
        // The timeline key is removed before the keyframe itself; the refill afterwards restores
        // any other key that remains for that frame.
        page.timeline.remove_key(page.current_frame());
        tonemap.remove_keyframe(page.current_frame());
        // Another key of the same frame, read from a file, takes the slot.
        page.refill_timeline();
        refresh_commands(page);
        pchange_report();
    }
};

class ui_del_keyframes_c : public blending_command_c {
    // Clearing needs only a non-empty keyframe list; unlike a save it does not wait for an idle
    // host.
    bool enabled(lx_blending_page_c&, tonemap_c& tonemap) override { return tonemap.keyframes.count > 0; }
    void run(lx_blending_page_c& page, tonemap_c& tonemap) override {
        if (!confirmed(page, LX_ASK_REMOVE_KEYFRAMES)) return;
        page.timeline.clear_keys();
        tonemap.clear_keyframes();
        refresh_commands(page);
        pchange_report();
    }
};

class ui_switch_layers_c : public blending_command_c {
public:
    explicit ui_switch_layers_c(bool switch_on) : on(switch_on) {}

private:
    // Once a page with tonemapping is bound, switching is always allowed.
    bool enabled(lx_blending_page_c&, tonemap_c&) override { return true; }
    void run(lx_blending_page_c& page, tonemap_c&) override {
        page.switch_layers(on);
        pchange_report();
    }

    bool on;
};

ui_import_tonemap_c ui_import_tonemap;
ui_export_tonemap_c ui_export_tonemap;
ui_save_blending_c ui_save_keyframes(BLENDING_SAVE_KEYFRAMES);
ui_save_blending_c ui_save_animation(BLENDING_SAVE_ANIMATION);
ui_new_keyframe_c ui_new_keyframe;
ui_del_keyframe_c ui_del_keyframe;
ui_del_keyframes_c ui_del_keyframes;
// Mute switches every layer off, and All switches every layer on.
ui_switch_layers_c ui_lb_mute(false);
ui_switch_layers_c ui_lb_all(true);

struct blending_command_face_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

// The rows must stay in LX_BLENDING_COMMAND order, because lx_blending_command indexes this array
// by the enum value.
const blending_command_face_t blending_faces[LX_BLENDING_COMMAND_COUNT] = {
    {&ui_import_tonemap, 162, "Import", "Import tonemapping configuration"},
    {&ui_export_tonemap, 163, "Export", "Export tonemapping configuration"},
    {&ui_save_keyframes, 267, "Keys", "Save keyframes only"},
    {&ui_save_animation, 268, "Anim", "Save animation"},
    {&ui_new_keyframe, 172, "Create", "Create a new keyframe"},
    {&ui_del_keyframe, 170, "Delete", "Remove the current keyframe"},
    {&ui_del_keyframes, 171, "Clear", "Remove all the keyframes"},
    {&ui_lb_mute, 285, "Mute", "Mute all the layers"},
    {&ui_lb_all, 286, "All", "Activate all the layers"},
};

}  // namespace

cmd_ui_c& lx_blending_command(LX_BLENDING_COMMAND which) {
    // The faces are created on the first lookup of any command; every later call skips that step.
    static bool faced = false;
    if (!faced) {
        faced = true;
        for (const blending_command_face_t& face : blending_faces) face.command->create(face.icon, face.caption, face.tooltip);
    }
    // There is no range check: which must be a real command, not LX_BLENDING_COMMAND_COUNT.
    return *blending_faces[which].command;
}

lx_blending_prompt_t& lx_blending_prompt() {
    // The prompt starts with the message box function. It is returned by reference, so an ask
    // function put in its place stays for all later commands.
    static lx_blending_prompt_t prompt{ask_in_message_box};
    return prompt;
}
