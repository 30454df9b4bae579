#include "app/context_commands.h"

#include <cstring>
#include <functional>
#include <memory>

#include "app/context.h"
#include "app/context_page.h"
#include "app/lx.h"
#include "app/statusbar.h"
#include "foundation/background_job.h"
#include "render/editors/explorers.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/pblock/pchange.h"

namespace {

int32_t ask_in_message_box(lx_context_page_c& page, const char* text, int32_t style) {
    return lx_message_box(page.application, page.hwnd, text, style);
}

HWND dialog_owner(lx_context_page_c& page) {
    if (page.application && page.application->main_window) return page.application->main_window->hwnd;
    return page.hwnd;
}

HINSTANCE instance_of(lx_context_page_c& page) {
    return page.application ? page.application->instance : GetModuleHandleA(nullptr);
}

bool confirmed(lx_context_page_c& page, const char* question) {
    return lx_context_prompt().ask(page, question, OZMSDK_MSB_OKCANCEL) == OZMSDK_DLG_OK;
}

void tell_failure(lx_context_page_c& page, const char* text) { lx_context_prompt().ask(page, text, LX_MSB_FAILURE); }

// The program's background work, which every command here waits for: a
// save or load of the frame buffer holds the image, replaces the frame.
bool program_busy(const lx_context_page_c& page) { return page.application && page.application->busy(); }

// Work on the frame buffer that takes seconds runs in the program's
// background, the window answering; a page without the program runs it
// here. The completion runs on this thread either way.
void run_frame_work(lx_context_page_c& page, const char* label, lx_c::work_t work,
                    background_job_c::completion_t completion) {
    if (page.application && page.application->run_in_background(label, work, completion)) return;
    progress_c progress;
    work(progress);
    completion();
}

// Work on a file of the frame buffer's (path) in the background; a failure
// says which file and why in a box starting with the failure's text.
void run_file_work(lx_context_page_c& page, const char* label, const char* path, const char* failure,
                   std::function<bool(const char* path, str_c& why, progress_c& progress)> work) {
    struct outcome_t {
        str_c path, why;
        bool done = false;
    };
    auto outcome = std::make_shared<outcome_t>();
    outcome->path.set(path);
    run_frame_work(
        page, label,
        [outcome, work = std::move(work)](progress_c& progress) {
            outcome->done = work(outcome->path.c_str(), outcome->why, progress);
            // Only the work knows whether a cancel came in time: a file
            // already in place was saved.
            return outcome->done || std::strcmp(outcome->why.c_str(), progress_cancelled_why) != 0;
        },
        [outcome, &page, failure] {
            if (outcome->done) return;
            const str_c text("%s\n\n%s: %s", failure, outcome->path.c_str(), outcome->why.c_str());
            tell_failure(page, text.c_str());
        });
}

// A command that acts on the page that last bound it (user data); without
// one it is disabled and does nothing.
class context_command_c : public cmd_ui_c {
public:
    bool is_enabled() final {
        lx_context_page_c* page = target();
        return page && page->render_host() && !program_busy(*page) && enabled(*page, *page->render_host());
    }
    bool is_checked() final {
        lx_context_page_c* page = target();
        return page && page->render_host() && checked(*page->render_host());
    }
    void execute() final {
        lx_context_page_c* page = target();
        if (page && page->render_host() && is_enabled()) run(*page, *page->render_host());
    }

protected:
    virtual bool enabled(lx_context_page_c& page, lx_context_c& host) = 0;
    virtual bool checked(lx_context_c&) { return false; }
    virtual void run(lx_context_page_c& page, lx_context_c& host) = 0;

    // A frame being made or emptied is no frame to load into or save.
    static bool idle(lx_context_c& host) {
        return host.render_state() == RENDER_STATE_IDLE && !host.making_frame();
    }
    static bool not_busy(lx_context_c& host) {
        return host.render_state() >= RENDER_STATE_IDLE && !host.making_frame();
    }
    static bool image(lx_context_page_c& page) {
        int32_t w = 0, h = 0;
        return page.view.image_size(w, h);
    }

private:
    lx_context_page_c* target() const { return static_cast<lx_context_page_c*>(user_data); }
};

class ui_load_dsi_c : public context_command_c {
    bool enabled(lx_context_page_c&, lx_context_c& host) override { return idle(host); }
    void run(lx_context_page_c& page, lx_context_c& host) override {
        explorer_dsi_c files;
        if (!lx_choose_file(host, files, false, instance_of(page), dialog_owner(page), "Open a .DSI file")) return;
        // An empty frame has nothing to lose.
        const frame_c* frame = host.frame();
        if (frame && frame->total_samples() > 0 && !confirmed(page, LX_ASK_OVERWRITE_FRAME_BUFFER)) return;
        // A file that cannot be read leaves the render as it was.
        run_file_work(page, LX_STATUS_LOADING_DSI, files.path.c_str(), LX_FRAME_BUFFER_NOT_LOADED,
                      [&host](const char* path, str_c& why, progress_c& progress) {
                          return host.load_dsi(path, &why, &progress);
                      });
    }
};

class ui_save_dsi_c : public context_command_c {
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return idle(host) && image(page); }
    void run(lx_context_page_c& page, lx_context_c& host) override {
        explorer_dsi_c files;
        if (!lx_choose_file(host, files, true, instance_of(page), dialog_owner(page), "Save the current frame buffer"))
            return;
        run_file_work(page, LX_STATUS_SAVING_DSI, files.path.c_str(), LX_FRAME_BUFFER_NOT_SAVED,
                      [&host](const char* path, str_c& why, progress_c& progress) {
                          return host.save_dsi(path, &why, &progress);
                      });
    }
};

// The developed image in one of three depths, in the output folder. The
// develop and the encoding take seconds at 4k (and wait for an autosave
// holding the image): they run in the background as Save .DSI does, and
// give up when cancelled.
class ui_save_rgb_c : public context_command_c {
public:
    using saver_t = bool (lx_context_c::*)(const char*, str_c*, progress_c*);
    ui_save_rgb_c(int32_t mask, saver_t saver) : format_mask(mask), save(saver) {}

private:
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return idle(host) && image(page); }
    void run(lx_context_page_c& page, lx_context_c& host) override {
        explorer_img_c files(false, format_mask);
        if (!lx_choose_file(host, files, true, instance_of(page), dialog_owner(page), "Save the current frame buffer"))
            return;
        run_file_work(page, LX_STATUS_SAVING_IMAGE, files.path.c_str(), LX_IMAGE_NOT_SAVED,
                      [&host, saver = save](const char* path, str_c& why, progress_c& progress) {
                          return (host.*saver)(path, &why, &progress);
                      });
    }

    int32_t format_mask;
    saver_t save;
};

class ui_clear_dsi_c : public context_command_c {
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return idle(host) && image(page); }
    void run(lx_context_page_c& page, lx_context_c& host) override {
        if (confirmed(page, LX_ASK_CLEAR_FRAME_BUFFER)) host.clear_later();
    }
};

class ui_sync_dsi_c : public context_command_c {
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return not_busy(host) && image(page); }
    void run(lx_context_page_c&, lx_context_c& host) override {
        host.request_sync_tonemap();
        pchange_report();
    }
};

class ui_info_tag_c : public context_command_c {
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return not_busy(host) && image(page); }
    bool checked(lx_context_c& host) override { return host.tonemap().infotag; }
    void run(lx_context_page_c&, lx_context_c& host) override {
        host.toggle_infotag();
        pchange_report();
    }
};

class ui_info_hst_c : public context_command_c {
    bool enabled(lx_context_page_c& page, lx_context_c& host) override { return not_busy(host) && image(page); }
    bool checked(lx_context_c& host) override { return host.tonemap().histogram; }
    void run(lx_context_page_c&, lx_context_c& host) override {
        host.toggle_histogram();
        pchange_report();
    }
};

class ui_reset_tmap_c : public context_command_c {
    bool enabled(lx_context_page_c&, lx_context_c& host) override { return not_busy(host); }
    void run(lx_context_page_c&, lx_context_c& host) override {
        host.reset_tonemap();
        pchange_report();
    }
};

ui_load_dsi_c ui_load_dsi;
ui_save_dsi_c ui_save_dsi;
// 8-bit JPEG, TGA, BMP, PNG and TIFF; 16-bit PNG and TIFF; 32-bit TIFF and
// Radiance HDR, whose dialog proposes ".tif", its first format.
ui_save_rgb_c ui_save_rgb8(EXPLORER_IMG_JPG | EXPLORER_IMG_TGA | EXPLORER_IMG_BMP | EXPLORER_IMG_PNG | EXPLORER_IMG_TIF,
                           &lx_context_c::save_rgb8);
ui_save_rgb_c ui_save_rgb16(EXPLORER_IMG_PNG | EXPLORER_IMG_TIF, &lx_context_c::save_rgb16);
ui_save_rgb_c ui_save_rgb32f(EXPLORER_IMG_TIF | EXPLORER_IMG_HDR, &lx_context_c::save_rgb32f);
ui_clear_dsi_c ui_clear_dsi;
ui_sync_dsi_c ui_sync_dsi;
ui_info_tag_c ui_info_tag;
ui_info_hst_c ui_info_hst;
ui_reset_tmap_c ui_reset_tmap;

struct context_command_face_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

const context_command_face_t context_faces[LX_CONTEXT_COMMAND_COUNT] = {
    {&ui_load_dsi, 160, "Load", "Load .DSI"},
    {&ui_save_dsi, 313, "Save", "Save .DSI"},
    {&ui_save_rgb8, 284, "RGB8", "Save tonemapped 8-bpp image"},
    {&ui_save_rgb16, 284, "RGB16", "Save tonemapped 16-bpp image"},
    {&ui_save_rgb32f, 284, "RGB32F", "Save raw HDR image"},
    {&ui_clear_dsi, 287, "Clear", "Clear frame buffer"},
    {&ui_sync_dsi, 270, "Sync", "Sync tonemapping"},
    {&ui_info_tag, 214, "Tag", "Overlap info tag"},
    {&ui_info_hst, 213, "Histo", "Overlap histogram"},
    {&ui_reset_tmap, 166, "Reset", "Reset tonemapping"},
};

}  // namespace

cmd_ui_c& lx_context_command(LX_CONTEXT_COMMAND which) { return *context_faces[which].command; }

void lx_context_commands_bind(lx_context_page_c* page) {
    for (const context_command_face_t& face : context_faces) {
        face.command->create(face.icon, face.caption, face.tooltip);
        face.command->user_data = page;
    }
}

void lx_context_commands_unbind(lx_context_page_c* page) {
    for (const context_command_face_t& face : context_faces)
        if (face.command->user_data == page) face.command->user_data = nullptr;
}

lx_context_prompt_t& lx_context_prompt() {
    static lx_context_prompt_t prompt{ask_in_message_box};
    return prompt;
}
