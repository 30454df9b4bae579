// The Viewport page's commands: Start and Stop of the 3D viewport, Fetch and
// Hold of the scene's active camera, and the sky dome.

#include <memory>

#include "app/doc.h"
#include "app/lx.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_actions.h"
#include "app/viewport/viewport_page.h"
#include "ui/cmd_ui.h"
#include "ui/pblock/pchange.h"

namespace {

// A command acting on the page that last bound it (user data); without one
// it is disabled and does nothing.
class viewport_command_c : public cmd_ui_c {
public:
    bool is_enabled() final {
        lx_viewport_page_c* page = target();
        return page && enabled(*page);
    }
    bool is_checked() final {
        lx_viewport_page_c* page = target();
        return page && checked(*page);
    }
    void execute() final {
        lx_viewport_page_c* page = target();
        if (page && enabled(*page)) run(*page);
    }

protected:
    virtual bool enabled(lx_viewport_page_c& page) = 0;
    virtual bool checked(lx_viewport_page_c&) { return false; }
    virtual void run(lx_viewport_page_c& page) = 0;

    static bool running(lx_viewport_page_c& page) { return page.viewport != nullptr; }
    // Fetch and Hold reach the section, which exists once the engine has
    // passed its init.
    static bool section_ready(lx_viewport_page_c& page) { return page.section() != nullptr; }

private:
    lx_viewport_page_c* target() const { return static_cast<lx_viewport_page_c*>(user_data); }
};

class ui_vpt_on_c : public viewport_command_c {
    bool enabled(lx_viewport_page_c& page) override {
        lx_doc_c* doc = page.application ? page.application->doc() : nullptr;
        // An engine left running cut off from the program reads nothing of
        // it: a new one may start beside it. One still stopping is waited for.
        return !running(page) && !page.stopping && (!doc || doc->idle());
    }
    void run(lx_viewport_page_c& page) override { page.start(); }
};

class ui_vpt_off_c : public viewport_command_c {
    bool enabled(lx_viewport_page_c& page) override { return running(page); }
    void run(lx_viewport_page_c& page) override { page.stop(); }
};

// The exchange that writes the viewport camera runs on the engine thread,
// where the player lives, as a queued action.
class ui_vpt_get_cam_c : public viewport_command_c {
    bool enabled(lx_viewport_page_c& page) override { return section_ready(page) && page.application; }
    void run(lx_viewport_page_c& page) override {
        page.application->doc()->queue_action(std::make_unique<lx_action_fetch_c>(page.viewport));
    }
};

// Hold writes the scene's camera rows, which belong to the GUI thread; the
// section reads the player from its copy. The scene is the user's to save
// from then on.
class ui_vpt_set_cam_c : public viewport_command_c {
    bool enabled(lx_viewport_page_c& page) override { return section_ready(page); }
    void run(lx_viewport_page_c& page) override {
        if (page.section()->exchange_camera(false)) pchange_report();
    }
};

class ui_vpt_sky_c : public viewport_command_c {
    bool enabled(lx_viewport_page_c& page) override { return running(page); }
    bool checked(lx_viewport_page_c& page) override { return page.show_sky; }
    void run(lx_viewport_page_c& page) override {
        page.show_sky = !page.show_sky;
        page.share_view();
        if (page.application) page.application->update_cmd_ui();
    }
};

ui_vpt_on_c ui_vpt_on;
ui_vpt_off_c ui_vpt_off;
ui_vpt_get_cam_c ui_vpt_get_cam;
ui_vpt_set_cam_c ui_vpt_set_cam;
ui_vpt_sky_c ui_vpt_sky;

struct command_face_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

const command_face_t faces[LX_VIEWPORT_COMMAND_COUNT] = {
    {&ui_vpt_on, 293, "Start", "Start 3D viewport"},
    {&ui_vpt_off, 294, "Stop", "Stop 3D viewport"},
    {&ui_vpt_get_cam, 272, "Fetch", "Fetch active camera"},
    {&ui_vpt_set_cam, 273, "Hold", "Hold active camera"},
    {&ui_vpt_sky, 210, "Sky", "View skydome"},
};

}  // namespace

cmd_ui_c& lx_viewport_command(LX_VIEWPORT_COMMAND which) {
    static bool faced = false;
    if (!faced) {
        faced = true;
        for (const command_face_t& face : faces) face.command->create(face.icon, face.caption, face.tooltip);
    }
    return *faces[which].command;
}
